# Reliability: the same clock and events give the same game step for step; a long soak over
# both clock wraps with flat memory; and every kept event stream (the fuzzer's seeds and
# the inputs it found worth keeping, crashes among them) replayed with every check, as the
# fuzzer runs it. The stream library and its replay program come from fuzz/.
panyon_test(determinism_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/determinism_test.cpp LIBS panyon_event_stream)
# The fuzzer's checks of the rules name the faults a step can have.
panyon_test(rule_checks_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rule_checks_test.cpp LIBS panyon_event_stream)

# The soak takes seconds (a quarter of a minute under the sanitizers); its player stops with
# what it saw as soon as play stalls, and the time limit catches anything else.
panyon_test(soak_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp LIBS panyon_screens panyon_headless
            TIMEOUT 300)
set_tests_properties(soak_test PROPERTIES LABELS soak)

file(GLOB PANYON_KEPT_STREAMS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/fuzz/seeds/*.stream
  ${PROJECT_SOURCE_DIR}/fuzz/corpus/*)
foreach(stream ${PANYON_KEPT_STREAMS})
  get_filename_component(stream_name ${stream} NAME_WE)
  get_filename_component(stream_dir ${stream} DIRECTORY)
  get_filename_component(stream_set ${stream_dir} NAME)
  add_test(NAME fuzz_${stream_set}_${stream_name} COMMAND panyon-fuzz-replay ${stream})
  set_tests_properties(fuzz_${stream_set}_${stream_name} PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()

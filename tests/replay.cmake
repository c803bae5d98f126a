# The replay tool: its script reader and JSON output, and whole scripts played through the
# headless program with their output checked line by line.
panyon_test(replay_script_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay/replay_script_test.cpp LIBS panyon_replay)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# One test per case, named after it: a case file holds {"cases": [{"name": ...}, ...]}.
foreach(case_file battle_cases bad_script_cases)
  set(case_path ${CMAKE_CURRENT_LIST_DIR}/replay/${case_file}.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${case_path})
  file(READ ${case_path} case_json)
  string(JSON case_count LENGTH "${case_json}" cases)
  math(EXPR case_last "${case_count} - 1")
  foreach(i RANGE ${case_last})
    string(JSON case_name GET "${case_json}" cases ${i} name)
    add_test(NAME replay_${case_name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/replay/check_replay.py
                     $<TARGET_FILE:panyon-replay> ${case_path} ${case_name})
    set_tests_properties(replay_${case_name} PROPERTIES TIMEOUT 60)
  endforeach()
endforeach()

# Every replay script here, the script fuzzers' seeds and every kept script they found, run
# through the fuzzers' checks: each float the tool prints reads back as the same float.
file(GLOB panyon_checked_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/replay/*.replay
     ${PROJECT_SOURCE_DIR}/fuzz/script_seeds/* ${PROJECT_SOURCE_DIR}/fuzz/script_corpus/*)
add_test(NAME replay_scripts_print_floats_that_read_back
         COMMAND panyon-fuzz-script-replay ${panyon_checked_scripts})
set_tests_properties(replay_scripts_print_floats_that_read_back PROPERTIES TIMEOUT 120)

# The recorder: sessions played on the headless program replay to the same game.
panyon_test(recording_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay/recording_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/scripted_player.cpp LIBS panyon_replay)

# The game's clock on a backend that runs in real time (the desktop's, the page's).
panyon_test(paced_clock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/paced_clock_test.cpp LIBS panyon_replay)

# Long and whole-rank recordings of headless sessions, for the page's tests and the
# benchmarks.
add_executable(panyon-record-session ${CMAKE_CURRENT_LIST_DIR}/replay/record_session.cpp
               ${CMAKE_CURRENT_LIST_DIR}/scripted_player.cpp)
target_link_libraries(panyon-record-session PRIVATE panyon_replay)

# The tool's standard input and output: failed reads and writes, a reader that goes away and
# endless input each end with one line on standard error and their status.
add_test(NAME replay_standard_streams
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/replay/streams_test.py $<TARGET_FILE:panyon-replay>)
set_tests_properties(replay_standard_streams PROPERTIES TIMEOUT 300)

# The real program on a private X server, played through real X events (tests/end_to_end/):
# one test per script, each case with its own Xvfb. Screenshots of every case are kept in
# end_to_end/<script>/<case>/ below this build folder.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(panyon_end_to_end_dir ${CMAKE_CURRENT_BINARY_DIR}/end_to_end)
file(MAKE_DIRECTORY ${panyon_end_to_end_dir})
foreach(script title battle pause keys buttons window_manager faults start_up pointer_stream)
  add_test(NAME end_to_end_${script}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/end_to_end/${script}_test.py
                   --program $<TARGET_FILE:panyongame>
           WORKING_DIRECTORY ${panyon_end_to_end_dir})
  set_tests_properties(end_to_end_${script} PROPERTIES TIMEOUT 400 LABELS end_to_end
                       ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endforeach()

# The program in a Wayland session, on a private weston (tests/end_to_end/weston_session.py):
# skipped only where weston or XWayland is not installed.
add_test(NAME end_to_end_wayland
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/end_to_end/wayland_test.py
                 --program $<TARGET_FILE:panyongame>
         WORKING_DIRECTORY ${panyon_end_to_end_dir})
set_tests_properties(end_to_end_wayland PROPERTIES TIMEOUT 400 LABELS end_to_end SKIP_RETURN_CODE 77
                     ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
if(PANYON_SANITIZE)
  # The address-space limit is not tried: the sanitizers' shadow memory cannot start under it.
  set_tests_properties(end_to_end_start_up PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;PANYON_SANITIZED=1")
endif()

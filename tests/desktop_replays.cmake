# The desktop program's replays: its options and files, and recordings made and watched in
# real windows on a private X server (tests/end_to_end/replay_test.py).
panyon_test(replay_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay/replay_files_test.cpp LIBS panyon_desktop_replays)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME end_to_end_replay
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/end_to_end/replay_test.py
                 --program $<TARGET_FILE:panyongame> --tool $<TARGET_FILE:panyon-replay>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/end_to_end)
set_tests_properties(end_to_end_replay PROPERTIES TIMEOUT 600 LABELS end_to_end ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

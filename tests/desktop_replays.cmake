# The desktop program's replays: its options and files, and recordings made and watched in
# real windows on a private X server (tests/end_to_end/replay_test.py).
panyon_test(replay_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/replay/replay_files_test.cpp LIBS panyon_desktop_replays)

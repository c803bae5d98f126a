# The game at home on the desktop: its launcher entry and AppStream description are
# valid, an install lays out what a desktop looks for, the release binary carries the
# distribution's hardening, and the Debian package is lintian-clean, installs and runs.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME desktop_entry_valid
         COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/desktop/io.github.panyongame.panyongame.desktop)
add_test(NAME metainfo_valid
         COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
                 ${PROJECT_SOURCE_DIR}/desktop/io.github.panyongame.panyongame.metainfo.xml)
add_test(NAME install_layout COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop/check_install.sh ${PROJECT_BINARY_DIR})
set_tests_properties(desktop_entry_valid metainfo_valid install_layout PROPERTIES TIMEOUT 60)

if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT PANYON_SANITIZE)
  find_program(HARDENING_CHECK hardening-check REQUIRED)
  # Checked: PIE, stack protector, read-only relocations, immediate binding. Not checked:
  # control-flow protection, which Debian 12's C start-up files lack, so no program linked
  # there can carry it; and fortified calls, of which the game has none to show: its only
  # fortifiable calls are container copies whose sizes are known only at run time, so the
  # check would find "only unprotected functions" although the code is built fortified.
  add_test(NAME release_binary_hardened
           COMMAND ${HARDENING_CHECK} --nocfprotection --nofortify $<TARGET_FILE:panyongame>)
  set_tests_properties(release_binary_hardened PROPERTIES TIMEOUT 60)
  add_test(NAME package_installs_and_runs
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop/install_package_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_installs_and_runs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
  # Debian's lintian finds no error and no warning in the package.
  find_program(LINTIAN lintian REQUIRED)
  add_test(NAME package_lintian_clean
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop/lintian_test.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package_lintian_clean PROPERTIES TIMEOUT 600)
endif()

# Started with no display to reach: one line naming the display, status 1.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME no_display_one_line
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop/no_display_test.py $<TARGET_FILE:panyongame>)
set_tests_properties(no_display_one_line PROPERTIES TIMEOUT 120)

# A whole session under strace with no sound device and no session bus: no process
# started, nothing written, no file of the current directory opened (files named as Qt
# names fonts held in memory lie planted there), nothing on standard error, and every
# beep rings the display's bell.
find_package(X11 REQUIRED)
add_executable(bell_listener ${CMAKE_CURRENT_LIST_DIR}/desktop/bell_listener.cpp)
target_link_libraries(bell_listener PRIVATE X11::X11)
find_program(STRACE strace REQUIRED)
add_test(NAME quiet_session
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop/quiet_session_test.py
                 --program $<TARGET_FILE:panyongame> --bell-listener $<TARGET_FILE:bell_listener>
         WORKING_DIRECTORY ${panyon_end_to_end_dir})
set_tests_properties(quiet_session PROPERTIES TIMEOUT 300 LABELS end_to_end ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The application named as its launcher entry is, on the offscreen platform.
panyon_test(application_identity_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop/application_identity_test.cpp
  LIBS panyon_qt
  ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(application_identity_test PRIVATE
  PANYON_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/desktop/io.github.panyongame.panyongame.desktop")

# The windows as the desktop knows them, read back from the X server: the program's icon
# and a WM_CLASS that matches the launcher's StartupWMClass.
find_program(XPROP xprop REQUIRED)
add_test(NAME window_identity
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop/window_identity_test.py
                 --program $<TARGET_FILE:panyongame>
                 --desktop-entry ${PROJECT_SOURCE_DIR}/desktop/io.github.panyongame.panyongame.desktop
                 --icon ${PROJECT_SOURCE_DIR}/assets/pictures/iconHeroine.ico
         WORKING_DIRECTORY ${panyon_end_to_end_dir})
set_tests_properties(window_identity PROPERTIES TIMEOUT 300 LABELS end_to_end ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The command line, read before Qt starts: the parser's table of options, and the program's
# answers to it with no display; and a session that names no runtime folder.
panyon_test(command_line_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp LIBS panyon_command_line)
target_include_directories(command_line_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(command_line_test PRIVATE PANYON_CHANGELOG="${PROJECT_SOURCE_DIR}/desktop/debian/changelog")
add_test(NAME options_and_runtime_folder
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/desktop/options_and_runtime_folder_test.py
                 --program $<TARGET_FILE:panyongame>
         WORKING_DIRECTORY ${panyon_end_to_end_dir})
set_tests_properties(options_and_runtime_folder PROPERTIES TIMEOUT 300 LABELS end_to_end ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The page in the browser: the texts its fonts must hold, the same numbers from the
# WebAssembly replay tool as from the native one, and the page driven in Chromium and
# Firefox. The tests that need the WebAssembly build run when it is given
# (-DPANYON_WEB_BUILD_DIR=build-web, which scripts/test.sh passes after bash scripts/web.sh).
add_executable(panyon-shown-text ${CMAKE_CURRENT_LIST_DIR}/web/shown_text.cpp)
target_link_libraries(panyon-shown-text PRIVATE panyon_screens panyon_headless panyon_rich_text panyon_assets)

if(PANYON_QT)
  add_executable(panyon-desktop-grabs ${CMAKE_CURRENT_LIST_DIR}/web/desktop_window_grabs.cpp)
  target_link_libraries(panyon-desktop-grabs PRIVATE panyon_screens panyon_qt panyon_assets Qt6::Widgets)
endif()

set(PANYON_WEB_BUILD_DIR "" CACHE PATH "The WebAssembly build folder (bash scripts/web.sh --build-only makes build-web)")
if(PANYON_WEB_BUILD_DIR)
  get_filename_component(panyon_web_build ${PANYON_WEB_BUILD_DIR} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The same numbers: the WebAssembly replay tool against the native one, over the scripts of
  # tests/replay/ and a thousand random scripts that play through game overs and stage clears.
  add_test(NAME web_replay_same_as_native
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web/compare_replay.py
                   $<TARGET_FILE:panyon-replay> ${panyon_web_build}/panyon-replay.js
                   ${CMAKE_CURRENT_BINARY_DIR}/web_random_scripts 1000)
  set_tests_properties(web_replay_same_as_native PROPERTIES TIMEOUT 900 LABELS web)
endif()

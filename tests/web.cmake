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

# The page in the browser: the texts its fonts must hold, the same numbers from the
# WebAssembly replay tool as from the native one, and the page driven in Chromium and
# Firefox. The tests that need the WebAssembly build run when it is given
# (-DPANYON_WEB_BUILD_DIR=build-web, which scripts/test.sh passes after bash scripts/web.sh).
add_executable(panyon-shown-text ${CMAKE_CURRENT_LIST_DIR}/web/shown_text.cpp)
target_link_libraries(panyon-shown-text PRIVATE panyon_replay panyon_rich_text panyon_assets)

# A rich-text document as the reader reads it, beside the WebAssembly build's.
add_executable(panyon-rich-text-reading ${CMAKE_CURRENT_LIST_DIR}/web/rich_text_reading.cpp)
target_link_libraries(panyon-rich-text-reading PRIVATE panyon_rich_text)

# The page's fonts hold every character the program shows; fontTools from Debian's
# python3-fonttools, which only Debian's own interpreter sees (PANYON_DEBIAN_PYTHON).
add_test(NAME web_fonts_hold_the_shown_text
         COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/web_fonts_test.py $<TARGET_FILE:panyon-shown-text>)
set_tests_properties(web_fonts_hold_the_shown_text PROPERTIES LABELS web ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
# And so do the desktop program's gothic faces (assets/fonts/panyon_*gothic.ttf).
add_test(NAME gothic_fonts_hold_the_shown_text
         COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/gothic_fonts_test.py $<TARGET_FILE:panyon-shown-text>)
set_tests_properties(gothic_fonts_hold_the_shown_text PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

if(PANYON_QT)
  add_executable(panyon-desktop-grabs ${CMAKE_CURRENT_LIST_DIR}/web/desktop_window_grabs.cpp)
  target_link_libraries(panyon-desktop-grabs PRIVATE panyon_screens panyon_qt panyon_assets panyon_replay_script Qt6::Widgets)
  target_precompile_headers(panyon-desktop-grabs REUSE_FROM panyon_qt)
endif()

set(PANYON_WEB_BUILD_DIR "" CACHE PATH "The WebAssembly build folder (bash scripts/web.sh --build-only makes build-web)")
if(PANYON_WEB_BUILD_DIR)
  get_filename_component(panyon_web_build ${PANYON_WEB_BUILD_DIR} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The same numbers: the WebAssembly replay tool against the native one, over the scripts of
  # tests/replay/ and 120 random scripts that play through game overs and stage clears, with
  # the kept seeds that play on to rank 3. It keeps every CPU it may use busy, so it runs
  # with no other test beside it: a test that reads a live program would be starved.
  add_test(NAME web_replay_same_as_native
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web/compare_replay.py
                   $<TARGET_FILE:panyon-replay> ${panyon_web_build}/panyon-replay.js
                   ${CMAKE_CURRENT_BINARY_DIR}/web_random_scripts 120)
  set_tests_properties(web_replay_same_as_native PROPERTIES TIMEOUT 900 LABELS web RUN_SERIAL TRUE)
  # The same ends when standard input or output fails, the reader goes away or input never ends.
  add_test(NAME web_replay_streams_same_as_native
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/replay/streams_test.py
                   $<TARGET_FILE:panyon-replay> ${panyon_web_build}/panyon-replay.js)
  set_tests_properties(web_replay_streams_same_as_native PROPERTIES TIMEOUT 600 LABELS web)
  # The same text: every caption and the help document as the WebAssembly build reads them.
  add_test(NAME web_shown_text_same_as_native
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web/same_shown_text.py
                   $<TARGET_FILE:panyon-shown-text> ${panyon_web_build}/panyon-shown-text.js)
  set_tests_properties(web_shown_text_same_as_native PROPERTIES LABELS web)
  # The same reading of rich text in every code page the reader converts.
  add_test(NAME web_rich_text_same_as_native
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web/same_rich_text.py
                   $<TARGET_FILE:panyon-rich-text-reading> ${panyon_web_build}/panyon-rich-text-reading.js)
  set_tests_properties(web_rich_text_same_as_native PROPERTIES LABELS web)

  # The page in real browsers (Debian's chromium and firefox-esr, headless), one at a time;
  # screenshots are kept in web/<test>/ below this build folder.
  set(panyon_web_site ${panyon_web_build}/site)
  set(panyon_web_runs ${CMAKE_CURRENT_BINARY_DIR}/web)
  add_test(NAME web_page_flow
           COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/page_flow_test.py ${panyon_web_site}
                   ${panyon_web_runs}/page_flow)
  add_test(NAME web_page_input
           COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/page_input_test.py ${panyon_web_site}
                   ${panyon_web_runs}/page_input)
  add_test(NAME web_page_shell
           COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/page_shell_test.py ${panyon_web_site}
                   ${panyon_web_runs}/page_shell)
  # The scripts of button_scripts.txt in the page, as on the headless toolkit and the desktop.
  add_test(NAME web_page_buttons
           COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/page_buttons_test.py ${panyon_web_site}
                   ${panyon_web_runs}/page_buttons)
  # Replays on the page: recorded, played from links, files and drops, shared with both
  # replay tools and (with Qt) the desktop.
  set(panyon_page_replay_desktop)
  if(PANYON_QT)
    set(panyon_page_replay_desktop --program $<TARGET_FILE:panyongame>)
  endif()
  add_test(NAME web_page_replays
           COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/page_replay_test.py ${panyon_web_site}
                   ${panyon_web_runs}/page_replays --tool $<TARGET_FILE:panyon-replay>
                   --wasm-tool ${panyon_web_build}/panyon-replay.js
                   --record-session $<TARGET_FILE:panyon-record-session> ${panyon_page_replay_desktop})
  set(panyon_browser_tests web_page_flow web_page_input web_page_shell web_page_buttons web_page_replays)
  if(PANYON_QT)
    add_test(NAME web_window_looks
             COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/window_look_test.py ${panyon_web_site}
                     $<TARGET_FILE:panyon-desktop-grabs> ${panyon_web_runs}/window_looks)
    add_test(NAME web_firefox_title
             COMMAND ${PANYON_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/firefox_title_test.py ${panyon_web_site}
                     $<TARGET_FILE:panyon-desktop-grabs> ${panyon_web_runs}/firefox_title)
    list(APPEND panyon_browser_tests web_window_looks web_firefox_title)
  endif()
  set_tests_properties(${panyon_browser_tests} PROPERTIES LABELS web TIMEOUT 400 RESOURCE_LOCK browser
                       ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;QT_QPA_PLATFORM=offscreen")
endif()

# The page's key and pointer translation is plain C++: it is built here too and held to the
# desktop's key codes.
add_library(panyon_page_input STATIC ${PROJECT_SOURCE_DIR}/platform/web/page_input.cpp)
target_link_libraries(panyon_page_input PUBLIC panyon_platform)
if(PANYON_QT)
  panyon_test(web_page_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web/page_input_test.cpp
              LIBS panyon_page_input panyon_qt)
  target_compile_definitions(web_page_input_test PRIVATE PANYON_HAS_QT_KEYS)
else()
  panyon_test(web_page_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web/page_input_test.cpp LIBS panyon_page_input)
endif()

# The Qt backend on the offscreen platform: real widgets with their places, captions,
# fonts, colours and frames, read back from the widgets and from grabs of their pixels.
# The second entry runs the same program on a screen scaled by two.
find_package(Qt6 REQUIRED COMPONENTS Test)
panyon_test(qt_backend_test
  SOURCES qt_backend_test.cpp
  LIBS panyon_screens panyon_qt panyon_assets Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen)

add_test(NAME qt_backend_test_scaled COMMAND qt_backend_test)
set_tests_properties(qt_backend_test_scaled PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)

# Caption lines laid out once and kept, across applications made one after another.
panyon_test(caption_text_test
  SOURCES caption_text_test.cpp
  LIBS panyon_qt
  ENV QT_QPA_PLATFORM=offscreen)

# The font configuration the program starts with, against the system's.
pkg_check_modules(PANYON_TEST_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
panyon_test(font_configuration_test
  SOURCES font_configuration_test.cpp
  LIBS panyon_qt PkgConfig::PANYON_TEST_FONTCONFIG)
target_compile_definitions(font_configuration_test PRIVATE PANYON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

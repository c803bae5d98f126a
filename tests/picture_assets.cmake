# The embedded pictures: their formats and colours, read back from the embedded files,
# and a rebuild from the text sources that must reproduce the committed files exactly.
panyon_test(picture_assets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_assets_test.cpp
            LIBS panyon_assets)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
panyon_regeneration_test(picture_sources_regenerate PYTHON ${Python3_EXECUTABLE}
                         SCRIPT make_pictures.py COMMITTED pictures PATTERNS *.bmp *.ico)

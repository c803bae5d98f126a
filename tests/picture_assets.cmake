# The embedded pictures: their formats and colours, read back from the Qt resources,
# and a rebuild from the text sources that must reproduce the committed files exactly.
panyon_test(picture_assets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_assets_test.cpp
            LIBS panyon_assets Qt6::Core)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_filename_component(panyon_assets_dir "${CMAKE_CURRENT_LIST_DIR}/../assets" ABSOLUTE)
add_test(NAME picture_sources_regenerate
         COMMAND ${CMAKE_COMMAND}
                 -DPYTHON=${Python3_EXECUTABLE}
                 -DSCRIPT=${panyon_assets_dir}/tools/make_pictures.py
                 -DCOMMITTED=${panyon_assets_dir}/pictures
                 "-DPATTERNS=*.bmp;*.ico"
                 -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/picture_sources_regenerate
                 -P ${panyon_assets_dir}/tools/check_regenerated.cmake)

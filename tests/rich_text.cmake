# The help document's rich text: the reader on small inputs and on the embedded document,
# the faces its fonts become through Qt on the offscreen platform, and the brush font that comes
# with it, which must hold exactly the document's characters.
panyon_test(rtf_reader_test
  SOURCES rtf_reader_test.cpp
  LIBS panyon_rich_text panyon_assets)

if(PANYON_QT)
  panyon_test(help_document_fonts_test
    SOURCES help_document_fonts_test.cpp
    LIBS panyon_qt panyon_assets
    ENV QT_QPA_PLATFORM=offscreen)
endif()

# The cut of the brush font is made with fontTools from Debian's python3-fonttools, which
# only Debian's own interpreter sees.
find_program(PANYON_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
panyon_regeneration_test(help_font_regenerates PYTHON ${PANYON_DEBIAN_PYTHON}
                         SCRIPT make_help_font.py COMMITTED fonts PATTERNS help_brush.ttf)

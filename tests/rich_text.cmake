# The help document's rich text: the reader on small inputs and on the embedded document,
# and the document rendered through Qt on the offscreen platform.
panyon_test(rtf_reader_test
  SOURCES rtf_reader_test.cpp
  LIBS panyon_rich_text panyon_assets)

# The converter and the font substitution are compiled in directly until they join the
# Qt backend's library.
panyon_test(help_document_render_test
  SOURCES help_document_render_test.cpp
          ${PROJECT_SOURCE_DIR}/platform/qt/rich_text_document.cpp
          ${PROJECT_SOURCE_DIR}/platform/qt/font_substitution.cpp
  LIBS panyon_rich_text panyon_assets Qt6::Gui
  ENV QT_QPA_PLATFORM=offscreen)

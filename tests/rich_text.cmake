# The help document's rich text: the reader on small inputs and on the embedded document,
# and the document rendered through Qt on the offscreen platform.
panyon_test(rtf_reader_test
  SOURCES rtf_reader_test.cpp
  LIBS panyon_rich_text panyon_assets)

panyon_test(help_document_render_test
  SOURCES help_document_render_test.cpp
  LIBS panyon_qt panyon_assets
  ENV QT_QPA_PLATFORM=offscreen)

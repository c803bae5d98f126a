// The page's side of platform/web/page_imports.h: each function hands its call, with its
// text read out of the program's memory, to the page script (site/page.js).
mergeInto(LibraryManager.library, {
  panyon_page_open_window: function (window, caption, width, height, left, top, flags, icon) {
    panyonPage.openWindow(window, UTF8ToString(caption), width, height, left, top, flags, UTF8ToString(icon));
  },
  panyon_page_close_window: function (window) { panyonPage.closeWindow(window); },
  panyon_page_raise_window: function (window) { panyonPage.raiseWindow(window); },
  panyon_page_set_caption: function (window, caption) { panyonPage.setCaption(window, UTF8ToString(caption)); },
  panyon_page_designed_extent: function (left, top, right, bottom) {
    panyonPage.designedExtent(left, top, right, bottom);
  },

  panyon_page_paint_begin: function (window, x, y, w, h) { panyonPage.paintBegin(window, x, y, w, h); },
  panyon_page_paint_end: function (window) { panyonPage.paintEnd(window); },
  panyon_page_fill_rect: function (window, x, y, w, h, rgb) { panyonPage.fillRect(window, x, y, w, h, rgb); },
  panyon_page_draw_picture: function (window, picture, x, y, w, h) {
    panyonPage.drawPicture(window, UTF8ToString(picture), x, y, w, h);
  },
  panyon_page_draw_oval: function (window, x, y, w, h, fill, outline) {
    panyonPage.drawOval(window, x, y, w, h, fill, outline);
  },
  panyon_page_draw_text: function (window, text, font, x, y, rgb, underline) {
    panyonPage.drawText(window, UTF8ToString(text), UTF8ToString(font), x, y, rgb, underline);
  },
  panyon_page_fill_checker: function (window, x, y, w, h, even, odd) {
    panyonPage.fillChecker(window, x, y, w, h, even, odd);
  },
  panyon_page_draw_focus: function (window, x, y, w, h) { panyonPage.drawFocus(window, x, y, w, h); },
  panyon_page_text_width: function (text, font) { return panyonPage.textWidth(UTF8ToString(text), UTF8ToString(font)); },
  panyon_page_line_height: function (font) { return panyonPage.lineHeight(UTF8ToString(font)); },

  panyon_page_rich_text_begin: function (window, x, y, w, h, font) {
    panyonPage.richTextBegin(window, x, y, w, h, UTF8ToString(font));
  },
  panyon_page_rich_text_paragraph: function (font) { panyonPage.richTextParagraph(UTF8ToString(font)); },
  panyon_page_rich_text_run: function (text, font) { panyonPage.richTextRun(UTF8ToString(text), UTF8ToString(font)); },
  panyon_page_rich_text_end: function () { panyonPage.richTextEnd(); },
  panyon_page_rich_text_scroll_to: function (window, top) { panyonPage.richTextScrollTo(window, top); },
  panyon_page_scroll_repeat: function (window, on) { panyonPage.scrollRepeat(window, on); },

  panyon_page_clock: function () { return panyonPage.clock(); },
  panyon_page_set_timer: function (timer, delay) { panyonPage.setTimer(timer, delay); },
  panyon_page_clear_timer: function (timer) { panyonPage.clearTimer(timer); },
  panyon_page_beep: function () { panyonPage.beep(); },
  panyon_page_message_box: function (text, title, owner) {
    panyonPage.messageBox(UTF8ToString(text), UTF8ToString(title), owner);
  },
  panyon_page_quit: function (status) { panyonPage.quit(status); },
  panyon_page_request_paint: function () { panyonPage.requestPaint(); },

  panyon_page_record: function (lines, length) { panyonReplays.recorded(UTF8ToString(lines, length)); },
  panyon_page_replay_stopped: function (message, status) { panyonReplays.stopped(UTF8ToString(message), status); },
  panyon_page_replay_finished: function (status, steps) { panyonReplays.finished(status, steps); },
});

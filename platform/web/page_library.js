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

  panyon_page_draw_frame: function (words, count, generation) { panyonPage.drawFrame(words, count, generation); },
  panyon_page_measure_text: function (text, font, measured) {
    HEAPF64.set(panyonPage.measureText(UTF8ToString(text), UTF8ToString(font)), measured >> 3);
  },

  panyon_page_clock: function () { return panyonPage.clock(); },
  panyon_page_set_timer: function (delay) { panyonPage.setTimer(delay); },
  panyon_page_clear_timer: function () { panyonPage.clearTimer(); },
  panyon_page_beep: function () { panyonPage.beep(); },
  panyon_page_message_box: function (text, title, owner) {
    panyonPage.messageBox(UTF8ToString(text), UTF8ToString(title), owner);
  },
  panyon_page_quit: function (status) { panyonPage.quit(status); },
  panyon_page_request_paint: function () { panyonPage.requestPaint(); },

  panyon_page_recording_waiting: function () { panyonReplays.recorded(); },
  panyon_page_replay_stopped: function (message, status) { panyonReplays.stopped(UTF8ToString(message), status); },
  panyon_page_replay_finished: function (status, steps) { panyonReplays.finished(status, steps); },
});

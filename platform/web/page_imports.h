// What the page does for the WebAssembly program: the functions of page_library.js, each
// handing its call to the page script (site/page.js). Lengths and places are CSS pixels
// of a window's client area; colours are 0xRRGGBB; text is UTF-8.
#pragma once

#include <cstdint>

extern "C" {

// --- Windows on the page's screen ----------------------------------------------------------
// Frame flags of a window.
enum : int { kPageSystemMenu = 1, kPageCloseBox = 2, kPageMinimizeBox = 4 };
void panyon_page_open_window(int window, const char* caption, int clientWidth, int clientHeight, int screenLeft,
                             int screenTop, int flags, const char* icon);
void panyon_page_close_window(int window);
void panyon_page_raise_window(int window);
void panyon_page_set_caption(int window, const char* caption);
// The rectangle of the screen, in CSS pixels, that every window's designed place lies in
// (frames included): told once before the first window opens.
void panyon_page_designed_extent(int left, int top, int right, int bottom);

// --- Drawing a window's client area ----------------------------------------------------------
// Between begin and end everything is drawn clipped to the rectangle; the page rounds every
// edge to the device pixel it falls nearest, at the screen's devicePixelRatio.
void panyon_page_paint_begin(int window, double x, double y, double width, double height);
void panyon_page_paint_end(int window);
void panyon_page_fill_rect(int window, double x, double y, double width, double height, std::uint32_t rgb);
void panyon_page_draw_picture(int window, const char* picture, double x, double y, double width, double height);
void panyon_page_draw_oval(int window, double x, double y, double width, double height, std::uint32_t fill,
                           std::uint32_t outline);
// One line of text with its top-left corner at (x, y).
void panyon_page_draw_text(int window, const char* text, const char* font, double x, double y, std::uint32_t rgb,
                           int underline);
// A rectangle of two colours in a checkerboard of single pixels, the first where the
// window's client x + y is even (a scroll bar's track).
void panyon_page_fill_checker(int window, double x, double y, double width, double height, std::uint32_t even,
                              std::uint32_t odd);
// A dotted focus rectangle.
void panyon_page_draw_focus(int window, double x, double y, double width, double height);

// Width (advance, or ink where it reaches further) and line height of one line of text.
double panyon_page_text_width(const char* text, const char* font);
double panyon_page_line_height(const char* font);

// --- The rich-text box: a scrolling part of the page over the window's client area ----------
void panyon_page_rich_text_begin(int window, double x, double y, double width, double height, const char* font);
void panyon_page_rich_text_paragraph(const char* markFont);
void panyon_page_rich_text_run(const char* text, const char* font);
void panyon_page_rich_text_end();
// The box's text scrolled to a top, in CSS pixels of the document.
void panyon_page_rich_text_scroll_to(int window, double top);
// Calls panyon_web_scroll_repeat for the window, a moment after and then again and again
// (on 1), until told to stop (0): the scroll bar's held button repeats.
void panyon_page_scroll_repeat(int window, int on);

// --- Services -------------------------------------------------------------------------------
double panyon_page_clock();
void panyon_page_set_timer(int timer, int delayMs);
void panyon_page_clear_timer(int timer);
void panyon_page_beep();
// A modal box over the owner window (0: over the middle of the screen area).
void panyon_page_message_box(const char* text, const char* title, int owner);
void panyon_page_quit(int status);
void panyon_page_request_paint();

// --- Replays (site/replays.js) ----------------------------------------------------------------
// Lines of the session's recording, whole lines, to be kept in the browser's storage.
void panyon_page_record(const char* lines, int length);
// A played replay stopped short: the replay tool's message ("line 12: check ...") and status.
void panyon_page_replay_stopped(const char* message, int status);
// A played replay is over and the program has ended: the replay tool's status for it, and
// the gated steps it played.
void panyon_page_replay_finished(int status, int steps);
}

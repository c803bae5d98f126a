// What the page does for the WebAssembly program: the functions of page_library.js, each
// handing its call to the page script (site/page.js). Lengths and places are CSS pixels
// of a window's client area; text is UTF-8.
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
// Carries out one frame on the windows' canvases: words 32-bit words that hold, for each
// window drawn, a head of DrawList::kWords words (the window, how many commands follow)
// and then its draw list (platform/draw_list.h). The page rounds every edge to the device
// pixel it falls nearest. The texts are runs of the toolkit's table in this generation,
// which the page asks for by number (panyon_web_text_run) the first time it meets them.
void panyon_page_draw_frame(const std::int32_t* words, int count, std::uint32_t generation);
// Measures one line of text in a CSS font into measured: its width (as far as its ink or
// its advance reaches, whichever is further), its height in whole pixels, its advance and
// its height as the font gives it.
void panyon_page_measure_text(const char* text, const char* font, double* measured);

// --- Services -------------------------------------------------------------------------------
double panyon_page_clock();
// The page's one timer, the clock's wake-up (panyon_web_timer): armed again, it moves.
void panyon_page_set_timer(int delayMs);
void panyon_page_clear_timer();
void panyon_page_beep();
// A modal box over the owner window (0: over the middle of the screen area).
void panyon_page_message_box(const char* text, const char* title, int owner);
void panyon_page_quit(int status);
void panyon_page_request_paint();

// --- Replays (site/replays.js) ----------------------------------------------------------------
// The program holds lines of the session's recording for the browser's storage, which the
// page takes when it is ready to keep them (panyon_web_take_recording): told when the first
// line comes after the page last took them.
void panyon_page_recording_waiting();
// A played replay stopped short: the replay tool's message ("line 12: check ...") and status.
void panyon_page_replay_stopped(const char* message, int status);
// A played replay is over and the program has ended: the replay tool's status for it, and
// the gated steps it played.
void panyon_page_replay_finished(int status, int steps);
}

#pragma once

// What the browser's stage asks of the page: each call is defined once, in page.cpp, with the
// script that answers it beside it; the page's own state and its listeners are page.js's `Page`.
// None of these calls waits or calls back into the WebAssembly. The page drives the show: from
// its own timers and listeners it enters the WebAssembly through main.cpp's ShowStart,
// ShowWake and ShowDebrief, and whatever fails in there, in C++ or in one of these calls'
// scripts, ends in the page's one failure line, and the show stops.

#include "web/page_values.h"

extern "C" {

// Seconds since local midnight.
double PageSecondsSinceMidnight();
// Asks the page to wake the stage (ShowWake) once performance.now() has reached `at`, and as
// soon after as it can; at no moment when `at` is negative. Each call replaces the one before.
void PageWakeAt(double at);
// The next key code the viewer typed (a tap counts as a space), or -1 when there is none.
int PageNextKey();
// What changed since the last call: page::kResized, page::kVisibility.
int PageTakeChanges();
int PageVisible();
double PageViewportWidth();
double PageViewportHeight();

// Sizes the drawing to the viewport at `scale` logical pixels per CSS pixel; it is then blank.
void PageFit(double scale);
void PageErase(unsigned color);
void PageDrawText(double x, double baseline, unsigned color, double pixels, const char16_t* text,
                  int length);
// The card pane of `slot`, hidden, with what a screen reader says of it (UTF-8); a new show's
// stage has the page's panes again.
void PageAddCard(int slot, const char* name);
// Card `slot` at logical `left`, `top`, `width` x `height`, shown at `scale`.
void PagePlaceCard(int slot, double left, double top, double width, double height, double scale);
void PageShowCard(int slot, int visible);
// A typed line, complete, for screen readers; nothing of it shows.
void PageSay(const char16_t* line, int length);

void PageKeepAwake(int wanted);
// The show came to its end: the page offers to play it again (its replay button), with a new
// deal, and to show its two rows side by side (the debrief).
void PageShowOver();
// In the debrief, card `slot` is the next of the cards that screen readers hear listed under
// row `row` (0 for the first row).
void PageListCard(int row, int slot);
// In the debrief, the buttons at the end stand under it, `top` logical pixels down, and scale
// with the drawing.
void PagePlaceEnd(double top);
// One line on the page and in the console (UTF-8), and the show stops; the first one stands.
void PageFail(const char* message);
// Tells whoever measures the show what it did: the stage's marks (stage/stage_trace.h: the
// show's load, each step's start, each key the show gets, each change of the cards on the
// screen, the show's end) and the debrief are marks on the page's performance timeline
// ("qorvelin:tick", with the detail), and a page that defines qorvelinTrace gets (event,
// performance.now(), detail) for every one of them, pumps and sleeps too.
void PageTrace(const char* event, int detail);

}  // extern "C"

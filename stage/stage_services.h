#pragma once

// Everything the show asks of its window, its card panes, its timer and the runtime.
// The show logic sees the stage only through these two interfaces. Every stage implements
// them over the stage core (stage_core.h): the desktop's (stage/qt/), the web page's (web/)
// and the tests' recording stage, in virtual time.
//
// Positions and sizes are logical pixels of the window's client area (origin top left,
// y downwards), colours are 24-bit RGB with red in the low byte, times are milliseconds.

#include <cstdint>
#include <string>

#include "stage/stage_wait.h"

using Color = std::uint32_t;

// Colour composition: red in the low byte, then green, then blue.
constexpr Color RGB(int red, int green, int blue) {
    return static_cast<Color>(red & 0xFF) | static_cast<Color>(green & 0xFF) << 8 |
           static_cast<Color>(blue & 0xFF) << 16;
}

// The `length` UTF-16 code units of `text` from position `start` (counting from 1), as many
// as there are, or the empty string when the position lies outside the text. The show takes
// one character at a time.
inline std::u16string Mid(const std::u16string& text, int start, int length) {
    if (start < 1 || length < 1 || static_cast<std::size_t>(start) > text.size()) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

// A card pane's size, its card image's, in logical pixels.
inline constexpr float kCardWidth = 150;
inline constexpr float kCardHeight = 200;

// One card pane, Picture1(i): kCardWidth x kCardHeight, shows its card's image unscaled, never
// takes the keyboard.
class CardPane {
  public:
    virtual ~CardPane() = default;
    virtual void Move(float left, float top) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual float Left() const = 0;
    virtual float Width() const = 0;
};

class StageServices {
  public:
    static constexpr int kMaximized = 2;

    virtual ~StageServices() = default;

    // Window and drawing state.
    virtual void SetWindowState(int state) = 0;
    virtual void SetCurrentX(float x) = 0;
    virtual void SetCurrentY(float y) = 0;
    virtual float CurrentY() const = 0;
    virtual void SetFontSize(float points) = 0;
    virtual void SetForeColor(Color color) = 0;
    // Fills the whole drawing with the colour, erasing all text.
    virtual void SetBackColor(Color color) = 0;
    // Erases the drawing to the background colour and puts CurrentX and CurrentY at 0.
    // Card panes are not touched.
    virtual void Cls() = 0;
    // Draws the text glyphs-only at (CurrentX, CurrentY), then ends the line: CurrentX
    // becomes 0 and CurrentY moves down by one text line. An empty text still moves down.
    virtual void Print(const std::u16string& text) = 0;
    // A typed line is complete, and these are its words: for the viewers who hear the show
    // rather than see it, where the stage has a screen reader to tell. Nothing is drawn.
    virtual void Announce(const std::u16string& line) = 0;

    // The card pane of slot `index`, 0 to 17.
    virtual CardPane& Picture1(std::int16_t index) = 0;

    // The next tick comes `ms` after this assignment.
    virtual void SetInterval(std::int32_t ms) = 0;

    // The show awaits these (co_await stage.DoEvents();); it never blocks.
    // A pump: the window shows what was drawn and the keys typed meanwhile reach the show;
    // consecutive pumps return on a 5 ms grid.
    virtual StageWait DoEvents() = 0;
    // The show stands still for `ms`: keys wait for the next pump and ticks for the step's end.
    // The window still shows what was drawn, and closing it ends the show at once.
    virtual StageWait Sleep(std::int32_t ms) = 0;

    // Seconds since local midnight.
    virtual float Timer() = 0;
    virtual void Randomize(float seed) = 0;
    // Uniform in [0, 1); never 1.
    virtual float Rnd() = 0;

    // Ends the program at once: the show that awaits it is never resumed.
    virtual StageWait End() = 0;
};

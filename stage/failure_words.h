#pragma once

#include <string>
#include <string_view>

// What the program says when the show cannot go on, in one line: Traditional Chinese first, the
// class's language, and English after it. The system's own words of the error follow an opening
// that ends in ": ", then ")". The page says the same; the show's face holds every character of
// them, so that they read on a machine without a Chinese font.

// A failure while the show plays, on the desktop and on the page.
inline constexpr const char* kStoppedByAnErrorWords =
    "節目因錯誤而停止 (the show stopped because of an error: ";
// A failure of the desktop program before its show has begun.
inline constexpr const char* kCannotStartWords = "節目無法開始 (cannot start the show: ";
// The desktop program where no display can be opened.
inline constexpr const char* kNoDisplayWords =
    "無法開啟畫面，請在桌面上啟動 Qorvelin "
    "(cannot open the display: no X11 or Wayland session is reachable; start Qorvelin from a "
    "desktop)";

// The whole line: the opening, the error's own words and the ")" that closes the English.
inline std::string FailureLine(const char* opening, std::string_view what) {
    return opening + std::string(what) + ")";
}

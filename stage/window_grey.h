#pragma once

// The grey of a window that the show has not drawn in yet, where no desktop theme gives the
// window's colour: on the web page before the show's first tick, and behind the program's
// icon on a home screen. It is a desktop window's, in each of red, green and blue.
inline constexpr int kWindowGrey = 240;

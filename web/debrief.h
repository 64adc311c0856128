#pragma once

#include <string>

#include "show/debrief.h"
#include "show/debrief_words.h"
#include "stage/fit_rule.h"

class WebStage;

// The page's debrief (show/debrief.h) has its buttons under it, at the show's scale too: a line
// of 32 pixels with half an em above and below it, and a border.
namespace debrief {

inline constexpr float kLineToButtons = 16;
inline constexpr float kButtonsHeight = 84;
constexpr float ButtonsTop() {
    return LineTop() + LineHeight(kPoints) + kLineToButtons;
}
// All that the page shows, the buttons included. The line is the widest part: each of its
// characters is an em wide.
inline constexpr Extent kExtent{
    kLeft +
        static_cast<float>(std::char_traits<char16_t>::length(kDebriefWords)) * EmPixels(kPoints),
    ButtonsTop() + kButtonsHeight};

}  // namespace debrief

// Fits the page to the debrief with its buttons, draws it, and has the page list the rows'
// cards for screen readers.
void ShowPageDebrief(WebStage& stage, const CardOrderArray& cardOrder);

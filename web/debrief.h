#pragma once

#include <cstddef>
#include <string>

#include "show/card_reveal.h"
#include "stage/face_metrics.h"
#include "stage/fit_rule.h"
#include "stage/stage_services.h"
#include "web/page_values.h"

class WebStage;

// After the show, for the class: the two rows that just played, side by side. The trick works
// because none of the first six cards came back: at each position the second row has the same
// rank in another suit. The debrief shows the first row's six cards above and the second row's
// six below, each under the one at its position, at the show's card size, under the rows' names
// and over one line that says why, grey on the show's black, fitted to the window as the show
// is. Its layout, in the show's logical pixels:
namespace debrief {

inline constexpr float kLeft = 40;  // the show's margin
inline constexpr float kTop = 40;
inline constexpr float kCardGap = 4;  // between the cards of a row, as in the show's first row
inline constexpr float kPoints = 30;  // the size of the show's lines
inline constexpr float kNameToRow = 8;
inline constexpr float kRowToNext = 24;
// The grey that the show's faded lines end in.
inline constexpr Color kGrey = RGB(225, 225, 225);

// The left edge of the card at `position` (0 to 5) in its row.
constexpr float CardLeft(std::size_t position) {
    return kLeft + static_cast<float>(position) * (kCardWidth + kCardGap);
}
// The top of the cards of row `row` (0 or 1); the row's name stands over them.
constexpr float RowTop(int row) {
    return kTop + LineHeight(kPoints) + kNameToRow +
           static_cast<float>(row) * (kCardHeight + kRowToNext + LineHeight(kPoints) + kNameToRow);
}
constexpr float LineTop() {
    return RowTop(1) + kCardHeight + kRowToNext;
}
// The page's buttons stand under the line, at the show's scale too: a line of 32 pixels with
// half an em above and below it, and a border.
inline constexpr float kLineToButtons = 16;
inline constexpr float kButtonsHeight = 84;
constexpr float ButtonsTop() {
    return LineTop() + LineHeight(kPoints) + kLineToButtons;
}
// All that it draws and shows, the buttons included. The line is the widest part: each of its
// characters is an em wide.
inline constexpr Extent kExtent{
    kLeft + static_cast<float>(std::char_traits<char16_t>::length(page::kDebriefWords)) *
                EmPixels(kPoints),
    ButtonsTop() + kButtonsHeight};

}  // namespace debrief

// Draws the debrief on the stage of the show that ended, from that show's deal (Form1's
// CardOrder), and has the page list the rows' cards for screen readers.
void DrawDebrief(WebStage& stage, const CardOrderArray& cardOrder);

#pragma once

#include <cstddef>
#include <cstdint>

#include "show/card_reveal.h"
#include "stage/face_metrics.h"
#include "stage/stage_services.h"

// After the show, for the class: the two rows that just played, side by side. The trick works
// because none of the first six cards came back: at each position the second row has the same
// rank in another suit. The debrief shows the first row's six cards above and the second row's
// six below, each under the one at its position, at the show's card size, under the rows' names
// and over one line that says why, grey on the show's black. Its layout, in the show's logical
// pixels:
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

}  // namespace debrief

// Draws the debrief on the stage of the show that ended, from that show's deal (Form1's
// CardOrder); `shown`, where given, hears of each card as it is shown, row by row (0: the first
// row), left to right.
void DrawDebrief(StageServices& stage, const CardOrderArray& cardOrder,
                 void (*shown)(int row, int slot) = nullptr);

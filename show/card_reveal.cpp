/*
 * Shows, hides and waits on the show's card panes: a row's slots come from the deal's card order,
 * each card is placed against the one before it, and the key wait pumps the stage until the key
 * handler sets the flag.
 */
#include "show/card_reveal.h"

#include <cstddef>

namespace {

CardPane& CardAt(StageServices& stage, const CardOrderArray& cardOrder, const CardRow& row,
                 std::size_t n) {
    // at() throws once firstEntry + n passes the 18 entries.
    return stage.Picture1(cardOrder.at(static_cast<std::size_t>(row.firstEntry) + n));
}

}  // namespace

void ShowCardRow(StageServices& stage, const CardOrderArray& cardOrder, const CardRow& row) {
    const float y = stage.CurrentY();
    for (std::size_t n = 0; n < row.topOffsets.size(); ++n) {
        float left = row.firstLeft;
        if (n > 0) {
            const CardPane& previous = CardAt(stage, cardOrder, row, n - 1);
            // Reads the pane just moved: with a gap of 4, card 1's left is card 0's right edge
            // plus 4.
            left = previous.Width() + previous.Left() + row.gap;
        }
        CardPane& card = CardAt(stage, cardOrder, row, n);
        card.Move(left, y + row.topOffsets[n]);
        card.SetVisible(true);
    }
}

void HideCardRow(StageServices& stage, const CardOrderArray& cardOrder, const CardRow& row) {
    for (std::size_t n = 0; n < row.topOffsets.size(); ++n) {
        CardAt(stage, cardOrder, row, n).SetVisible(false);
    }
}

ShowTask WaitForKey(StageServices& stage, std::u16string& keyFlag) {
    keyFlag.clear();
    do {
        co_await stage.DoEvents();
    } while (keyFlag != u"yes");
}

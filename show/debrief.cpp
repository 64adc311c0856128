/*
 * Lays out the debrief on black: each row's name, then its six cards at fixed positions taken from
 * the card order, each reported to the optional callback, and last the line that explains, under
 * both rows.
 */
#include "show/debrief.h"

#include "show/debrief_words.h"

void DrawDebrief(StageServices& stage, const CardOrderArray& cardOrder,
                 void (*shown)(int row, int slot)) {
    using namespace debrief;
    stage.SetBackColor(RGB(0, 0, 0));
    stage.SetFontSize(kPoints);
    stage.SetForeColor(kGrey);
    const CardRow* rows[] = {&kFirstRow, &kSecondRow};
    const char16_t* names[] = {kFirstRowWords, kSecondRowWords};
    for (int row = 0; row < 2; ++row) {
        stage.SetCurrentX(kLeft);
        // The name's top sits one line height plus kNameToRow above the row's cards.
        stage.SetCurrentY(RowTop(row) - kNameToRow - LineHeight(kPoints));
        stage.Print(names[row]);
        for (std::size_t position = 0; position < 6; ++position) {
            const std::int16_t slot =
                cardOrder.at(static_cast<std::size_t>(rows[row]->firstEntry) + position);
            CardPane& card = stage.Picture1(slot);
            card.Move(CardLeft(position), RowTop(row));
            card.SetVisible(true);
            // Called after the card is moved and shown, once per card.
            if (shown != nullptr) {
                shown(row, slot);
            }
        }
    }
    stage.SetCurrentX(kLeft);
    stage.SetCurrentY(LineTop());
    stage.Print(kDebriefWords);
}

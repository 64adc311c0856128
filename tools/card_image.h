#pragma once

#include <QColor>

#include "stage/slot_card.h"

class QPainter;
class RankLetters;

// One of the eighteen cards, with the colours it is painted in.
struct PaintedCard : SlotCard {
    // The card that slot `slot` (0 to 17) holds.
    static PaintedCard forSlot(int slot) { return {SlotCard::Of(slot)}; }

    // The colour of the rank letter; the suit symbol is drawn in `symbolColour()`.
    QColor letterColour() const;
    QColor symbolColour() const;
};

// Paints `card`'s image on a 150 x 200 card at the painter's current transform (scale it by two
// for the double-density variant). The painter should have antialiasing on.
void paintCardImage(QPainter& painter, const PaintedCard& card, const RankLetters& letters);

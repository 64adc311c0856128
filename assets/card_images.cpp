#include "assets/card_images.h"

QString cardImageResource(int slot) {
    return QString(":/cards/card%1.jpg").arg(slot, 2, 10, QChar('0'));
}

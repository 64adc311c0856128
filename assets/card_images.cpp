#include "assets/card_images.h"

QString cardImageResource(int slot, bool dense) {
    return QString(":/cards/card%1%2.jpg").arg(slot, 2, 10, QChar('0')).arg(dense ? "@2x" : "");
}

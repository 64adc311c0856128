/*
 * Lays card images out six to a row on a dark ground, each under its index. paintContactSheet
 * sizes the sheet from the number of images and places each one, and labelOutline builds the index
 * from the glyph outlines of a raw font file, centred in the band above the card. If the font does
 * not load, the images are still drawn, just without labels.
 */
#include "tools/contact_sheet.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

namespace {

constexpr int kColumns = 6;
constexpr int kMargin = 24;
constexpr int kGap = 18;
constexpr int kLabelHeight = 30;
constexpr int kCardWidth = 150;
constexpr int kCardHeight = 200;

const QColor kGround(34, 36, 40);
const QColor kLabelColour(220, 220, 220);

// The label as an outline, centred above a card whose top-left corner is `cardTopLeft`.
QPainterPath labelOutline(const QRawFont& font, int slot, QPoint cardTopLeft) {
    QPainterPath text;
    qreal x = 0;
    // Glyphs go side by side on a baseline at y 0, each shifted right by the advances of the
    // glyphs before it.
    for (const quint32 glyph : font.glyphIndexesForString(QString::number(slot))) {
        text.addPath(font.pathForGlyph(glyph).translated(x, 0));
        x += font.advancesForGlyphIndexes({glyph}).value(0).x();
    }
    const QRectF bounds = text.boundingRect();
    const QPointF centre(cardTopLeft.x() + kCardWidth / 2.0, cardTopLeft.y() - kLabelHeight / 2.0);
    // Centres the ink's bounding box, not the advance width, on the band's midpoint, so "1" and
    // "17" both look centred.
    return text.translated(centre - bounds.center());
}

}  // namespace

QImage paintContactSheet(const QList<QImage>& images, const QString& labelFontFile) {
    // Rounds up: 18 images give (18 + 5) / 6 = 3 rows, and 13 give 3 as well.
    const int rows = (static_cast<int>(images.size()) + kColumns - 1) / kColumns;
    // For six columns: 48 + 900 + 90 = 1038 pixels wide; three rows make 48 + 690 + 36 = 774
    // pixels high.
    const int width = 2 * kMargin + kColumns * kCardWidth + (kColumns - 1) * kGap;
    const int height = 2 * kMargin + rows * (kLabelHeight + kCardHeight) + (rows - 1) * kGap;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(kGround);

    const QRawFont font(labelFontFile, 20, QFont::PreferNoHinting);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int slot = 0; slot < images.size(); ++slot) {
        const int column = slot % kColumns;
        const int row = slot / kColumns;
        // The y coordinate skips one label band, so each label sits above its own card. Slot 7
        // (column 1, row 1) lands at (192, 302).
        const QPoint topLeft(kMargin + column * (kCardWidth + kGap),
                             kMargin + kLabelHeight + row * (kLabelHeight + kCardHeight + kGap));
        painter.drawImage(topLeft, images[slot]);
        if (font.isValid()) {
            painter.fillPath(labelOutline(font, slot, topLeft), kLabelColour);
        }
    }
    painter.end();
    return sheet;
}

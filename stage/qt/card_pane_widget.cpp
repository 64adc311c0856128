/*
 * Sizes and paints one card pane over the show window. Place scales the pane's logical position
 * and card size by the window's scale, and is redone on each ScaleChanged; paintEvent draws the
 * image that Image keeps decoded, reloading it only when the wanted density changes.
 */
#include "stage/qt/card_pane_widget.h"

#include <QPainter>
#include <cmath>

#include "assets/card_images.h"
#include "stage/qt/show_window.h"

CardPaneWidget::CardPaneWidget(int slot, ShowWindow& window)
    : QWidget(&window), PlacedPane(slot), scale_(window.Scale()) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&window, &ShowWindow::ScaleChanged, this, &CardPaneWidget::SetScale);
    Place();
}

void CardPaneWidget::SetScale(qreal scale) {
    scale_ = scale;
    Place();
    update();
}

void CardPaneWidget::Place() {
    const auto scaled = [this](qreal logical) {
        return static_cast<int>(std::lround(logical * scale_));
    };
    setGeometry(scaled(Left()), scaled(Top()), scaled(kCardWidth), scaled(kCardHeight));
}

QPixmap CardPaneWidget::Image(qreal ratio) const {
    const bool dense = ratio > 1.0;
    // At scale 1.5 on a ratio-1 screen, the dense image, marked ratio 2, is loaded; back at scale
    // 1, the plain one replaces it.
    if (image_.isNull() || (image_.devicePixelRatio() > 1.0) != dense) {
        image_ = QPixmap(cardImageResource(Slot(), dense));
        image_.setDevicePixelRatio(dense ? 2.0 : 1.0);
    }
    return image_;
}

void CardPaneWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPixmap image = Image(ImageRatio());
    if (scale_ == 1.0) {
        painter.drawPixmap(0, 0, image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), image);
    }
}

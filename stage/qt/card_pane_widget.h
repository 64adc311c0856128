#pragma once

#include <QPixmap>
#include <QWidget>

#include "stage/placed_pane.h"

class ShowWindow;

// Picture1(i): a borderless 150 x 200 pane above the show window's drawing that shows the
// image of slot i's card from its top-left corner. It never takes the keyboard, so key presses
// keep reaching the window while cards show. Its position and size are logical pixels of the
// show, scaled like the window's drawing: on the screen the pane and its image take the
// window's scale. The image is decoded when the pane is first painted, and drawn from the
// double-size variant where the screen has more pixels than the image.
class CardPaneWidget : public QWidget, public PlacedPane {
  public:
    CardPaneWidget(int slot, ShowWindow& window);

    // The card's image as it is drawn at `ratio` device pixels per logical pixel.
    QPixmap Image(qreal ratio) const;
    // Decodes the image that the pane's next paint draws, ahead of it.
    void PrepareImage() const { Image(ImageRatio()); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Moved() override { Place(); }
    void VisibilityChanged() override { setVisible(Visible()); }
    void SetScale(qreal scale);
    void Place();
    qreal ImageRatio() const { return devicePixelRatioF() * scale_; }

    qreal scale_ = 1;
    mutable QPixmap image_;
};

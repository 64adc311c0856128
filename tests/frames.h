#pragma once

// Reading the frames of a real run: what the screen shows, in the show's terms. Everything that
// reads pixels is here. A frame is the client area of the window or the page's viewport, and the
// show is drawn into it at FitScale of its size; positions below are the show's logical pixels
// unless they are said to be the frame's.

#include <QImage>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

// The scale the show is drawn at in a frame of this size.
double ScaleOf(const QImage& frame);
// Where a position of the show lies in the frame.
int OnFrame(const QImage& frame, double logical);

// The pixels of an area of the frame that are not black: where they lie, how bright the
// brightest is and whether each is a grey.
struct Ink {
    QRect box;
    int brightest = 0;
    bool allGrey = true;
    int pixels = 0;
};
Ink InkIn(const QImage& frame, QRect area);

// The band of a line typed at `y`, one line of 30 points high, in the frame.
QRect LineBand(const QImage& frame, double y);

// The bounding boxes of the white blocks, left to right: a block is a run of columns that hold
// white pixels, from its highest white pixel to its lowest. The show's text is never white: a
// block is a card.
std::vector<QRect> Cards(const QImage& frame);
// The slot whose card image the frame shows in `area`, or -1 when it shows none of them.
int SlotShownIn(const QImage& frame, const QRect& area);

// The share of an area's pixels brighter than a dark grey.
double LitShare(const QImage& frame, const QRect& area);
// The smallest rectangle that holds every pixel brighter than a dark grey.
QRect LitBox(const QImage& frame);
// How many pixels of two frames differ; -1 when their sizes do.
long long DifferingPixels(const QImage& a, const QImage& b);
// Pixels of a strong red, as of the page's failure notice.
int RedPixels(const QImage& frame);

// Keeps a frame that a check found wrong where whoever looks into the failure finds it, and
// says where.
std::string Kept(const QImage& frame, const QString& name);

// --- checks of what a frame shows, as GoogleTest expectations ----------------------------------

// A uniform light grey: the window before the show draws.
void ExpectEmptyInWindowColour(const QImage& frame);
// One typed line at `y` in `grey`: its ink lies in the line's band, starts in the first cell
// and ends in the cell of the message's last character (`lastCell`, from 1).
void ExpectLine(const QImage& frame, double y, int grey, int lastCell);
// A card whose frame box is `card` stands at `left`, `top`: to the pixel where the show is drawn
// one to one, within a pixel where it is scaled.
void ExpectCardAt(const QImage& frame, const QRect& card, double left, double top);
// Nothing but black outside the bands of lines typed at `lineYs` and the cards' boxes.
void ExpectBlackElsewhere(const QImage& frame, const std::vector<double>& lineYs,
                          const std::vector<QRect>& cards);

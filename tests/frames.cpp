/*
 * Reads captured frames of the show in its own logical terms: positions map onto a frame through
 * FitScale of the frame's size, lines are found as ink inside their bands, and cards are found as
 * white blocks and named by comparing them with the card images, which are loaded and cached once
 * per size. The GoogleTest checks build on these readers. ExpectLine uses InkIn over LineBand,
 * ExpectCardAt uses OnFrame, and ExpectBlackElsewhere paints every expected line band and card box
 * black on a copy of the frame, then requires that no ink remains.
 */
#include "frames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "pixels.h"
#include "stage/face_metrics.h"
#include "stage/fit_rule.h"
#include "stage/stage_services.h"

namespace {

// Only the low 24 bits, the RGB channels, are tested, so the alpha byte never matters.
bool IsBlack(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0;
}

// A threshold rather than exact 255 lets pixels slightly darkened by JPEG decoding or smooth
// scaling still count as white.
bool IsWhite(QRgb pixel) {
    return qRed(pixel) >= 235 && qGreen(pixel) >= 235 && qBlue(pixel) >= 235;
}

// qGray weights the three channels into one lightness value; anything above 64 counts as lit.
bool IsLit(QRgb pixel) {
    return qGray(pixel) > 64;
}

// The eighteen card images as the program holds them, at the size they show in: where that is
// larger than the card, from the double-size images, as the program draws them there.
const std::vector<QImage>& CardImages(QSize size) {
    // Keyed by width and height, so each size loads its images once per process; map entries never
    // move, so the returned reference stays valid after later sizes are added.
    static std::map<std::pair<int, int>, std::vector<QImage>> bySize;
    std::vector<QImage>& images = bySize[{size.width(), size.height()}];
    const bool dense = static_cast<float>(size.width()) > kCardWidth;
    for (int slot = static_cast<int>(images.size()); slot < 18; ++slot) {
        const QString path = QString(QORVELIN_CARDS_DIR "/card%1%2.jpg")
                                 .arg(slot, 2, 10, QChar('0'))
                                 .arg(dense ? "@2x" : "");
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        // IgnoreAspectRatio forces the exact area size, which MeanDifference needs: for differing
        // sizes it returns 255.
        images.push_back(image.size() == size
                             ? image
                             : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}

}  // namespace

double ScaleOf(const QImage& frame) {
    return FitScale(static_cast<float>(frame.width()), static_cast<float>(frame.height()));
}

int OnFrame(const QImage& frame, double logical) {
    // lround rounds halves away from zero; e.g. logical 40 at scale 1.5 gives frame pixel 60.
    return static_cast<int>(std::lround(logical * ScaleOf(frame)));
}

Ink InkIn(const QImage& frame, QRect area) {
    Ink ink;
    ForEachPixel(frame, area, [&ink](int x, int y, QRgb pixel) {
        if (!IsBlack(pixel)) {
            ++ink.pixels;
            // A default QRect is null, so the first ink pixel sets the box; with no ink the box
            // stays null.
            ink.box |= QRect(x, y, 1, 1);
            ink.brightest = std::max(ink.brightest, Brightness(pixel));
            ink.allGrey =
                ink.allGrey && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
        }
    });
    return ink;
}

QRect LineBand(const QImage& frame, double y) {
    // One to one the band is exact; when scaled, it grows by one frame pixel above and below to
    // absorb rounding of both edges.
    const int slack = ScaleOf(frame) == 1 ? 0 : 1;
    const int top = OnFrame(frame, y) - slack;
    return {0, top, frame.width(), OnFrame(frame, y + LineHeight(30)) + slack - top};
}

std::vector<QRect> Cards(const QImage& frame) {
    std::vector<QRect> blocks;
    int runStart = -1;
    // x runs one past the last column: there the column scan is skipped and white stays false,
    // which closes a run that reaches the right edge.
    for (int x = 0; x <= frame.width(); ++x) {
        bool white = false;
        for (int y = 0; x < frame.width() && y < frame.height() && !white; ++y) {
            white = IsWhite(frame.pixel(x, y));
        }
        if (white && runStart < 0) {
            runStart = x;
        } else if (!white && runStart >= 0) {
            // Each row holding white within the run's columns is unioned at the run's full width,
            // so the box spans from the highest to the lowest white row.
            QRect block;
            for (int y = 0; y < frame.height(); ++y) {
                for (int column = runStart; column < x; ++column) {
                    if (IsWhite(frame.pixel(column, y))) {
                        block |= QRect(runStart, y, x - runStart, 1);
                        break;
                    }
                }
            }
            blocks.push_back(block);
            runStart = -1;
        }
    }
    return blocks;
}

// Drawn one to one, the card is the same decoded image; scaled, it is much nearer one image
// than any other.
int SlotShownIn(const QImage& frame, const QRect& area) {
    const QImage shown = frame.copy(area);
    const std::vector<QImage>& images = CardImages(area.size());
    std::vector<double> differences(images.size());
    std::transform(images.begin(), images.end(), differences.begin(),
                   [&shown](const QImage& image) { return MeanDifference(shown, image); });
    const auto best = std::min_element(differences.begin(), differences.end());
    std::vector<double> ranked = differences;
    // Only the two smallest differences are needed; ranked[1] is the runner-up.
    std::partial_sort(ranked.begin(), ranked.begin() + 2, ranked.end());
    const bool oneToOne = area.size() == QSize(kCardWidth, kCardHeight);
    // One to one, the mean channel difference must be under 2 levels; scaled, the best must be
    // under half the runner-up, e.g. 6 against 13 is found, 7 against 13 is not.
    const bool found = oneToOne ? *best < 2.0 : *best < ranked[1] / 2;
    return found ? static_cast<int>(best - differences.begin()) : -1;
}

double LitShare(const QImage& frame, const QRect& area) {
    const QRect inside = area.intersected(frame.rect());
    // An area wholly outside the frame gives 0 rather than dividing by zero.
    return inside.isEmpty() ? 0
                            : static_cast<double>(CountPixels(frame, inside, IsLit)) /
                                  static_cast<double>(inside.width() * inside.height());
}

QRect LitBox(const QImage& frame) {
    return BoxOfPixels(frame, frame.rect(), IsLit);
}

long long DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return -1;
    }
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Alpha is masked off on both sides, so only RGB differences count.
            differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    return differing;
}

int RedPixels(const QImage& frame) {
    return static_cast<int>(CountPixels(frame, frame.rect(), [](QRgb pixel) {
        return qRed(pixel) > 150 && qGreen(pixel) < 50 && qBlue(pixel) < 50;
    }));
}

std::string Kept(const QImage& frame, const QString& name) {
    // A folder per process id keeps concurrent test processes from writing over each other's
    // frames.
    const QString folder = QDir::temp().filePath(
        QString("qorvelin-frames-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    QString file = name;
    // Each run of characters other than ASCII letters and digits becomes one hyphen, e.g. "card at
    // 3, 4" becomes "card-at-3-4".
    file.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    const QString path = QDir(folder).filePath(file + ".png");
    frame.save(path);
    return path.toStdString();
}

// --- checks ------------------------------------------------------------------------------------

void ExpectEmptyInWindowColour(const QImage& frame) {
    // The top-left pixel is taken as the window colour, and every other pixel must equal it
    // exactly.
    const QRgb window = frame.pixel(0, 0);
    EXPECT_TRUE(qRed(window) == qGreen(window) && qGreen(window) == qBlue(window))
        << std::hex << window;
    EXPECT_GE(qRed(window), 192);
    EXPECT_LT(qRed(window), 255) << "not the window's grey: the opening's white";
    EXPECT_EQ(CountPixels(frame, frame.rect(), [window](QRgb pixel) { return pixel != window; }), 0)
        << "not uniform";
}

void ExpectLine(const QImage& frame, double y, int grey, int lastCell) {
    SCOPED_TRACE(testing::Message() << "the line at y " << y);
    const Ink ink = InkIn(frame, LineBand(frame, y));
    ASSERT_GT(ink.pixels, 100) << "no text";
    EXPECT_TRUE(ink.allGrey);
    EXPECT_EQ(ink.brightest, grey);
    // The ink may start at most one frame pixel above the line's own position.
    EXPECT_GE(ink.box.top(), OnFrame(frame, y) - 1);
    EXPECT_LT(ink.box.left(), OnFrame(frame, 40));
    // The right edge must fall in cell lastCell, e.g. lastCell 20 puts it at or after OnFrame(760)
    // and before OnFrame(800).
    EXPECT_GE(ink.box.right(), OnFrame(frame, 40 * (lastCell - 1)));
    EXPECT_LT(ink.box.right(), OnFrame(frame, 40 * lastCell));
}

void ExpectCardAt(const QImage& frame, const QRect& card, double left, double top) {
    // Origin and size are mapped separately, each rounded on its own, so the check allows one
    // pixel of slack when scaled.
    const QRect wanted(OnFrame(frame, left), OnFrame(frame, top), OnFrame(frame, kCardWidth),
                       OnFrame(frame, kCardHeight));
    const int slack = ScaleOf(frame) == 1 ? 0 : 1;
    SCOPED_TRACE(testing::Message() << "the card at " << left << ", " << top);
    EXPECT_NEAR(card.left(), wanted.left(), slack);
    EXPECT_NEAR(card.top(), wanted.top(), slack);
    EXPECT_NEAR(card.right(), wanted.right(), slack);
    EXPECT_NEAR(card.bottom(), wanted.bottom(), slack);
}

void ExpectBlackElsewhere(const QImage& frame, const std::vector<double>& lineYs,
                          const std::vector<QRect>& cards) {
    std::vector<QRect> drawn(cards);
    std::transform(lineYs.begin(), lineYs.end(), std::back_inserter(drawn),
                   [&](double y) { return LineBand(frame, y); });
    // Painting detaches the copy, so the caller's frame is left unchanged.
    QImage rest = frame;
    QPainter painter(&rest);
    for (const QRect& area : drawn) {
        painter.fillRect(area, Qt::black);
    }
    // The painter is ended before the copy is read, so every fill is in the image InkIn scans.
    painter.end();
    const Ink stray = InkIn(rest, rest.rect());
    EXPECT_EQ(stray.pixels, 0) << "something drawn at " << stray.box.x() << "," << stray.box.y()
                               << " " << stray.box.width() << "x" << stray.box.height();
}

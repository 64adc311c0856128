#pragma once

// Reading pixels, for every test that looks at an image: the Qt stage's canvas, a card image, a
// real run's frame.

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

// The brightest channel of a pixel.
inline int Brightness(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// Calls `visit(x, y, pixel)` for every pixel of the image within `area`.
template <typename Visit>
void ForEachPixel(const QImage& image, const QRect& area, Visit visit) {
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            visit(x, y, image.pixel(x, y));
        }
    }
}

// How many pixels of the image within `area` pass `test`.
template <typename Test>
long long CountPixels(const QImage& image, const QRect& area, Test test) {
    long long count = 0;
    ForEachPixel(image, area, [&](int, int, QRgb pixel) { count += test(pixel) ? 1 : 0; });
    return count;
}

// The smallest rectangle that holds every pixel within `area` that passes `test`.
template <typename Test>
QRect BoxOfPixels(const QImage& image, const QRect& area, Test test) {
    QRect box;
    ForEachPixel(image, area, [&](int x, int y, QRgb pixel) {
        if (test(pixel)) {
            box |= QRect(x, y, 1, 1);
        }
    });
    return box;
}

// The brightest channel of any pixel within `area`.
inline int Brightest(const QImage& image, const QRect& area) {
    int most = 0;
    ForEachPixel(image, area,
                 [&](int, int, QRgb pixel) { most = std::max(most, Brightness(pixel)); });
    return most;
}

// The mean difference of a channel between two images of one size; 255 where their sizes differ.
inline double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return 255;
    }
    double sum = 0;
    ForEachPixel(a, a.rect(), [&](int x, int y, QRgb p) {
        const QRgb q = b.pixel(x, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q));
    });
    return sum / (3.0 * a.width() * a.height());
}

#pragma once

#include <QList>
#include <QString>

class QImage;

// All eighteen card images in three rows of six on a dark ground, each under its slot index,
// for looking the family over at a glance. `labelFontFile` is the font of the indices.
QImage paintContactSheet(const QList<QImage>& images, const QString& labelFontFile);

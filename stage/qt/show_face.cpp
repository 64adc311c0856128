/*
 * Adds the compiled-in face to the application's fonts on the first call and returns its first
 * family from then on; a face that cannot be read or added throws, and the next call tries again.
 */
#include "stage/qt/show_face.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

QString ShowFaceFamily() {
    static const QString family = [] {
        QFile file(":/face/show-face.woff2");
        const int id = file.open(QIODevice::ReadOnly)
                           ? QFontDatabase::addApplicationFontFromData(file.readAll())
                           : -1;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            throw std::runtime_error("the program's own face cannot be loaded");
        }
        return families.first();
    }();
    return family;
}

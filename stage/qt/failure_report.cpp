#include "stage/qt/failure_report.h"

#include <QGuiApplication>

#include <cstdio>
#include <stdexcept>

#include "stage/failure_words.h"
#include "stage/qt/show_face.h"

namespace {

// Offscreen and minimal platforms have no screen anyone looks at: a message box there would
// wait for a click forever.
bool SomeoneSeesTheScreen() {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != "offscreen" && platform != "minimal";
}

}  // namespace

QMessageBox* ReportFailure(const char* opening, const QString& what) {
    const QString message = QString::fromStdString(FailureLine(opening, what.toStdString()));
    std::fprintf(stderr, "qorvelin: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    if (!SomeoneSeesTheScreen()) {
        return nullptr;
    }
    auto* box =
        new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The system's face for what it holds, and the program's own for the Chinese where the
    // machine has no Chinese face.
    try {
        QFont font = box->font();
        font.setFamilies({font.family(), ShowFaceFamily()});
        box->setFont(font);
    } catch (const std::runtime_error&) {
        // A face that cannot be loaded is what this box may be about: the system's must do.
    }
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

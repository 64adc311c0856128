#include "stage/qt/failure_report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// Offscreen and minimal platforms have no screen anyone looks at: a message box there would
// wait for a click forever.
bool SomeoneSeesTheScreen() {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != "offscreen" && platform != "minimal";
}

}  // namespace

void ReportFailure(const QString& message, const std::function<void()>& afterwards) {
    std::fprintf(stderr, "qorvelin: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    if (!SomeoneSeesTheScreen()) {
        QTimer::singleShot(0, QCoreApplication::instance(), afterwards);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, QCoreApplication::instance(), afterwards);
    box->show();
}

// Qorvelin: a self-running card trick that shows how attention fails. The program takes no
// command line, reads and writes no files and keeps no state: it plays the show once in its
// window and ends.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/marks_file.h"
#include "show/form1.h"
#include "stage/failure_words.h"
#include "stage/qt/failure_report.h"
#include "stage/qt/qt_stage.h"
#include "stage/qt/utf8_locale.h"

namespace {

QtMessageHandler defaultMessageHandler = nullptr;

// While the application starts, a platform that cannot open a display makes Qt abort with a
// core dump. Instead, say so in one line and end with status 1.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qorvelin: %s\n", kNoDisplayWords);
        std::_Exit(EXIT_FAILURE);
    }
    const bool platformNoise =
        context.category != nullptr && QByteArray(context.category).startsWith("qt.qpa");
    if (!platformNoise && defaultMessageHandler != nullptr) {
        defaultMessageHandler(type, context, message);
    }
}

std::unique_ptr<QApplication> StartApplication() {
    // Qt keeps references to these for the application's lifetime.
    static int argc = 1;
    static char name[] = "qorvelin";
    static char* argv[] = {name, nullptr};

    defaultMessageHandler = qInstallMessageHandler(ReportMissingDisplay);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(defaultMessageHandler);
    return application;
}

void SetIdentity() {
    QApplication::setApplicationName("Qorvelin");
    QApplication::setApplicationVersion(QORVELIN_VERSION);
    QApplication::setDesktopFileName("org.qorvelin.Qorvelin");
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        icon.addFile(QString(":/icon/qorvelin-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

int PlayTheShow() {
    // For tests and benchmarks: the moments of the show, written to the file this names.
    const std::unique_ptr<MarksFile> marks = MarksFile::Asked("QORVELIN_MARKS");
    QtStage stage;
    stage.SetTrace(marks.get());
    Form1 form(stage);
    return stage.Play(form);
}

}  // namespace

int main() {
    UseUtf8Locale();
    [[maybe_unused]] const std::unique_ptr<QApplication> application = StartApplication();
    SetIdentity();
    try {
        return PlayTheShow();
    } catch (const std::exception& error) {
        const QMessageBox* box =
            ReportFailure(kCannotStartWords, QString::fromLocal8Bit(error.what()));
        if (box != nullptr) {
            QObject::connect(box, &QMessageBox::finished, box,
                             [] { QApplication::exit(EXIT_FAILURE); });
            return QApplication::exec();
        }
    }
    return EXIT_FAILURE;
}

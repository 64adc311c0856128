// Renders the show as a video, as a class sees it (video_stage.h), into an MP4 file:
//
//     qorvelin-video OUTPUT.mp4 [ARRANGEMENT]
//
// ARRANGEMENT is the deal, 1 to 6 (show/deal.h); 3 by default. It draws on no screen: Qt's
// offscreen platform at 150 % gives the frames their 1920 x 1080 pixels. It says in one line
// what it made, or why it could not, and ends with status 1 then.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "video/encoder.h"
#include "video/video_stage.h"

namespace {

constexpr int kDefaultArrangement = 3;
constexpr QSize kFrameSize{1920, 1080};

int Fail(const QString& why) {
    std::fprintf(stderr, "qorvelin-video: %s\n", qUtf8Printable(why));
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    VideoStage::PrepareApplication();
    // Qt wants a private runtime folder, which a build machine may not have.
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    bool numbered = true;
    const int arrangement =
        arguments.size() > 1 ? arguments[1].toInt(&numbered) : kDefaultArrangement;
    if (arguments.isEmpty() || arguments.size() > 2 || !numbered || arrangement < 1 ||
        arrangement > 6) {
        return Fail("usage: qorvelin-video OUTPUT.mp4 [ARRANGEMENT, 1 to 6]");
    }
    QElapsedTimer rendering;
    rendering.start();
    VideoStage stage(arrangement);
    Encoder encoder(arguments[0], kFrameSize, VideoStage::kFramesPerSecond);
    std::int64_t frames = 0;
    const bool recorded = encoder.Error().isEmpty() &&
                          stage.Record([&](const QImage& image, std::int64_t /*number*/) {
                              ++frames;
                              return encoder.Add(image);
                          });
    if (!recorded || !encoder.Finish()) {
        return Fail(!stage.Failure().empty() ? QString::fromStdString(stage.Failure())
                                             : encoder.Error());
    }
    std::printf("qorvelin-video: %s, arrangement %d: %lld frames, %.3f s, rendered in %.1f s\n",
                qUtf8Printable(arguments[0]), arrangement, static_cast<long long>(frames),
                static_cast<double>(frames) / VideoStage::kFramesPerSecond,
                static_cast<double>(rendering.elapsed()) / 1000);
    return EXIT_SUCCESS;
}

// The video file that make video wrote, as a player reads it: one H.264 stream of 1920 x 1080 in
// yuv420p at 60 frames a second, as long as the show with its held key wait and its debrief; and
// frames decoded from it at the show's moments are the frames the renderer made there, so that
// frame k of the file is the show at k/60 s.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>

#include "bench/show_timeline.h"
#include "pixels.h"
#include "video/video_stage.h"

namespace {

// The QApplication that the tests' main makes draws offscreen at 150 %, as the renderer's does.
[[maybe_unused]] const bool kPrepared = (VideoStage::PrepareApplication(), true);

constexpr double kFrameMs = 1000.0 / VideoStage::kFramesPerSecond;

std::int64_t FrameAt(double ms) {
    return static_cast<std::int64_t>(std::ceil(ms / kFrameMs));
}

// Frames at the show's moments: the empty window, the first step's first frame, the first row,
// the key wait, the second row and the debrief.
const std::set<std::int64_t> kLookedAt{
    59,
    60,
    FrameAt(kFirstRowShownMs + 300),
    FrameAt(kKeyWaitBeginsMs + 2000),
    FrameAt(kKeyWaitBeginsMs + VideoStage::kKeyWaitHeldMs + kSecondRowAfterKeyMs + 300),
    FrameAt(kShowEndMs + VideoStage::kKeyWaitHeldMs + 10000),
};

QByteArray Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

TEST(VideoFile, IsOneStreamOfH264AtFullHdAndSixtyFramesASecond) {
    const QJsonObject probe =
        QJsonDocument::fromJson(Output("ffprobe", {"-v", "error", "-count_packets", "-show_streams",
                                                   "-show_format", "-of", "json", QORVELIN_VIDEO}))
            .object();
    const QJsonArray streams = probe["streams"].toArray();
    ASSERT_EQ(streams.size(), 1) << "not one stream, or no file: " << QORVELIN_VIDEO;
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(video["codec_name"].toString().toStdString(), "h264");
    EXPECT_EQ(video["pix_fmt"].toString().toStdString(), "yuv420p");
    EXPECT_EQ(video["color_space"].toString().toStdString(), "bt709");
    EXPECT_EQ(video["width"].toInt(), 1920);
    EXPECT_EQ(video["height"].toInt(), 1080);
    EXPECT_EQ(video["r_frame_rate"].toString().toStdString(), "60/1");
    EXPECT_EQ(video["avg_frame_rate"].toString().toStdString(), "60/1");
    const double length =
        static_cast<double>(kShowEndMs + VideoStage::kKeyWaitHeldMs + VideoStage::kDebriefMs);
    EXPECT_EQ(video["nb_read_packets"].toString().toLongLong(), FrameAt(length));
    EXPECT_NEAR(probe["format"]["duration"].toString().toDouble(), length / 1000, 0.02);
    EXPECT_EQ(probe["format"]["format_name"].toString().toStdString(), "mov,mp4,m4a,3gp,3g2,mj2");
}

// Each frame looked at, decoded, is the renderer's frame of that number, but for what the
// encoding loses: the empty window's last frame too, and the first step's first.
TEST(VideoFile, CarriesTheRenderersFramesInTheirPlaces) {
    std::map<std::int64_t, QImage> rendered;
    VideoStage stage(3);
    ASSERT_TRUE(stage.Record([&](const QImage& image, std::int64_t number) {
        if (kLookedAt.contains(number)) {
            rendered[number] = image.copy();
        }
        return true;
    })) << stage.Failure();

    QTemporaryDir out;
    QStringList chosen;
    for (const std::int64_t number : kLookedAt) {
        chosen << QString("eq(n\\,%1)").arg(number);
    }
    Output("ffmpeg", {"-v", "error", "-i", QORVELIN_VIDEO, "-vf", "select=" + chosen.join('+'),
                      "-fps_mode", "passthrough", out.filePath("frame-%d.png")});
    int decodedNumber = 1;
    for (const std::int64_t number : kLookedAt) {
        SCOPED_TRACE(testing::Message() << "frame " << number);
        const QImage decoded = QImage(out.filePath(QString("frame-%1.png").arg(decodedNumber++)))
                                   .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(decoded.isNull()) << "not decoded";
        const double off = MeanDifference(decoded, rendered.at(number));
        EXPECT_LT(off, 2.0) << "the mean difference of a channel";
    }
}

}  // namespace

// The video as its renderer makes it, in virtual time on Qt's offscreen platform at 150 %: the
// show's timeline with the key wait held and the debrief after it, frames at the show's moments
// that show what the show has put on the screen there, and a render that cannot finish saying
// why in one line, with no cut file left behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench/show_timeline.h"
#include "frames.h"
#include "pixels.h"
#include "show/deal.h"
#include "show/debrief.h"
#include "stage/face_metrics.h"
#include "video/video_stage.h"

namespace {

// The QApplication that the tests' main makes draws offscreen at 150 %, as the renderer's does.
[[maybe_unused]] const bool kPrepared = (VideoStage::PrepareApplication(), true);

constexpr int kArrangement = 3;
constexpr double kScale = 1.5;  // pixels of a frame to a logical pixel of the show
constexpr double kFrameMs = 1000.0 / VideoStage::kFramesPerSecond;
const double kLine = LineHeight(30);

// The moment of the `nth` mark of a kind, in ms after the load; none before it has come.
std::optional<double> MarkAt(const std::vector<VideoStage::Marking>& marks, StageMark mark,
                             int nth = 0) {
    const auto found = std::find_if(marks.begin(), marks.end(), [&](const auto& marking) {
        return marking.mark == mark && nth-- == 0;
    });
    return found == marks.end() ? std::nullopt : std::optional(static_cast<double>(found->at));
}

// The moments the frames are looked at, after the marks of the cards (0: the first row comes,
// 1: it goes and the key wait begins, 2: the second row comes) and of the end.
struct Moment {
    const char* name;
    StageMark mark;
    int nth;
    double after;
    bool andTheFrameBefore = false;
};
const Moment kMoments[] = {
    {"the first step", StageMark::Tick, 0, 0, true},
    {"the second row leaves", StageMark::Tick, 15, 0, true},
    {"first row", StageMark::Cards, 0, 300},
    {"key wait", StageMark::Cards, 1, 600},
    {"key wait later", StageMark::Cards, 1, 4600},
    {"second row", StageMark::Cards, 2, 300},
    {"debrief", StageMark::End, 0, 1000},
};

// One render: its marks, how many frames it made and the frames at the moments, each the first
// frame at or after its moment, and where asked the frame before it ("before NAME").
struct Render {
    bool recorded = false;
    std::string failure;
    std::vector<VideoStage::Marking> marks;
    std::int64_t frames = 0;
    std::map<std::string, QImage> taken;
    std::map<std::string, std::int64_t> numbers;  // of the frames taken
};

const Render& TheRender() {
    static const Render render = [] {
        Render made;
        VideoStage stage(kArrangement);
        QImage previous;
        made.recorded = stage.Record([&](const QImage& image, std::int64_t number) {
            const double at = static_cast<double>(number) * kFrameMs;
            for (const Moment& moment : kMoments) {
                const std::optional<double> mark = MarkAt(stage.Marks(), moment.mark, moment.nth);
                if (mark && at >= *mark + moment.after - 1e-6 &&
                    !made.taken.contains(moment.name)) {
                    made.taken[moment.name] = image.copy();
                    made.numbers[moment.name] = number;
                    if (moment.andTheFrameBefore) {
                        made.taken[std::string("before ") + moment.name] = previous.copy();
                    }
                }
            }
            previous = image;
            made.frames = number + 1;
            return true;
        });
        made.marks = stage.Marks();
        made.failure = stage.Failure();
        return made;
    }();
    return render;
}

const QImage& Taken(const char* name) {
    static const QImage none;
    const auto found = TheRender().taken.find(name);
    return found == TheRender().taken.end() ? none : found->second;
}

// The cards in a band of the frame from `top` (logical) one card and `more` high, left to right.
std::vector<QRect> CardsAt(const QImage& frame, double top, double more = 0) {
    const int y = static_cast<int>(std::lround(top * kScale));
    const QRect band(0, y - 4, frame.width(), static_cast<int>((kCardHeight + more) * kScale) + 8);
    std::vector<QRect> cards = Cards(frame.copy(band));
    for (QRect& card : cards) {
        card.translate(0, band.top());
    }
    return cards;
}

// Six cards whose left edges and tops are those given (logical), each within a pixel, and the
// slots they show.
std::vector<int> ExpectRow(const QImage& frame, const std::vector<QRect>& cards,
                           const std::function<QPointF(int)>& place) {
    std::vector<int> shown;
    EXPECT_EQ(cards.size(), 6U);
    for (int k = 0; k < static_cast<int>(cards.size()); ++k) {
        SCOPED_TRACE(testing::Message() << "card " << k);
        const QPointF logical = place(k);
        EXPECT_NEAR(cards[k].left(), logical.x() * kScale, 1);
        EXPECT_NEAR(cards[k].top(), logical.y() * kScale, 1);
        EXPECT_NEAR(cards[k].width(), kCardWidth * kScale, 1);
        EXPECT_NEAR(cards[k].height(), kCardHeight * kScale, 1);
        shown.push_back(SlotShownIn(frame, cards[k]));
    }
    return shown;
}

std::vector<int> DealtRow(int row) {
    const Arrangement& dealt = ArrangementSlots(kArrangement);
    return {dealt.begin() + 6 * row, dealt.begin() + 6 * row + 6};
}

class Video : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(TheRender().recorded) << TheRender().failure; }
};

// The show keeps its timeline to the millisecond, with the key wait held for five seconds from
// its beginning; the debrief then stands for twenty seconds, to the video's last frame.
TEST_F(Video, KeepsTheShowsTimelineWithTheKeyWaitHeldAndTheDebriefAfter) {
    const auto& marks = TheRender().marks;
    constexpr auto kHeld = VideoStage::kKeyWaitHeldMs;
    for (int step = 0; step < static_cast<int>(kStepOnsetsMs.size()); ++step) {
        const auto onset = kStepOnsetsMs[static_cast<std::size_t>(step)];
        EXPECT_EQ(MarkAt(marks, StageMark::Tick, step),
                  onset + (step > static_cast<int>(kKeyWaitStep) ? kHeld : 0))
            << "step " << step;
    }
    EXPECT_EQ(MarkAt(marks, StageMark::Key), kKeyWaitBeginsMs + kHeld);
    EXPECT_EQ(MarkAt(marks, StageMark::End), kShowEndMs + kHeld);
    for (const VideoStage::Marking& marking : marks) {
        EXPECT_EQ(marking.detail, marking.mark == StageMark::Cards ? marking.detail : 0)
            << "time given up at " << marking.at;
    }
    const double end = static_cast<double>(kShowEndMs + kHeld + VideoStage::kDebriefMs);
    EXPECT_EQ(TheRender().frames, static_cast<std::int64_t>(std::ceil(end / kFrameMs)));
}

// Frame k shows the show at k/60 s: the first frame at or after a step's start shows what the
// step does first, the frame before it does not. The first step starts on a frame's moment, at
// 1000 ms, and draws on the empty window; step 15 starts 3.3 ms after one and takes the second
// row away.
TEST_F(Video, ChangesOnTheFirstFrameAtOrAfterAMoment) {
    const auto& numbers = TheRender().numbers;
    EXPECT_EQ(numbers.at("the first step"), 60);
    EXPECT_EQ(numbers.at("the second row leaves"),
              std::ceil((kStepOnsetsMs[15] + VideoStage::kKeyWaitHeldMs) / kFrameMs));
    const QImage& empty = Taken("before the first step");
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(CountPixels(empty, empty.rect(), [](QRgb p) { return p != qRgb(240, 240, 240); }), 0)
        << Kept(empty, "before the first step");
    EXPECT_FALSE(Taken("the first step") == empty);

    const double lower = 100 + kLine + 160;
    const QImage& withTheRow = Taken("before the second row leaves");
    EXPECT_EQ(CardsAt(withTheRow, lower - 10, 10).size(), 6U) << Kept(withTheRow, "with the row");
    EXPECT_TRUE(CardsAt(Taken("the second row leaves"), lower - 10, 10).empty());
}

// Six cards side by side, 4 apart from x 40, one line under the line above them, as the deal
// lays them out.
TEST_F(Video, ShowsTheFirstRowInItsLayout) {
    const QImage& frame = Taken("first row");
    ASSERT_EQ(frame.size(), QSize(1920, 1080));
    EXPECT_EQ(ExpectRow(frame, CardsAt(frame, 80 + kLine),
                        [](int k) { return QPointF(40 + 154 * k, 80 + kLine); }),
              DealtRow(0));
}

TEST_F(Video, WaitsForTheKeyWithOnlyItsRequestOnTheScreen) {
    const QImage& first = Taken("key wait");
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first == Taken("key wait later")) << "the screen changed in the wait";
    EXPECT_TRUE(Cards(first).empty());
    EXPECT_GT(LitShare(first, first.rect()), 0.001) << "no request on the screen";
}

// Shifted 30 to the right, its cards 2 apart and alternately 10 higher.
TEST_F(Video, ShowsTheSecondRowShiftedAndStaggered) {
    const QImage& frame = Taken("second row");
    ASSERT_FALSE(frame.isNull());
    const double lower = 100 + kLine + 160;
    const std::vector<QRect> cards = CardsAt(frame, lower - 10, 10);
    EXPECT_EQ(ExpectRow(frame, cards,
                        [lower](int k) { return QPointF(70 + 152 * k, lower - 10 * (k % 2)); }),
              DealtRow(1));
}

// The debrief's rows are the rows that played, position by position, at the debrief's layout.
TEST_F(Video, EndsInTheDebriefOfTheRowsThatPlayed) {
    const QImage& frame = Taken("debrief");
    ASSERT_FALSE(frame.isNull());
    const char* played[] = {"first row", "second row"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const QImage& shown = Taken(played[row]);
        const std::vector<QRect> cards = Cards(shown);
        std::vector<int> playedSlots(cards.size());
        std::transform(cards.begin(), cards.end(), playedSlots.begin(),
                       [&shown](const QRect& card) { return SlotShownIn(shown, card); });
        EXPECT_EQ(ExpectRow(frame, CardsAt(frame, debrief::RowTop(row)),
                            [row](int k) {
                                return QPointF(debrief::CardLeft(static_cast<std::size_t>(k)),
                                               debrief::RowTop(row));
                            }),
                  playedSlots);
    }
}

// --- a render that cannot finish ------------------------------------------------------------

struct Ended {
    int status;
    QString err;
    QStringList left;  // the files in the output's folder
};

// The renderer, writing into a folder of its own, with `path` as its PATH.
Ended RenderWith(const QString& path) {
    QTemporaryDir out;
    QProcess renderer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", path);
    renderer.setProcessEnvironment(environment);
    renderer.start(QORVELIN_VIDEO_PROGRAM, {out.filePath("qorvelin.mp4")});
    renderer.waitForFinished(60000);
    return {renderer.exitStatus() == QProcess::NormalExit ? renderer.exitCode() : -1,
            QString::fromLocal8Bit(renderer.readAllStandardError()),
            QDir(out.path()).entryList(QDir::Files)};
}

TEST(VideoFaults, WithoutAnEncoderSaysSoInOneLine) {
    const QTemporaryDir empty;
    const Ended ended = RenderWith(empty.path());
    EXPECT_EQ(ended.status, 1);
    EXPECT_TRUE(ended.err.startsWith("qorvelin-video: cannot start ffmpeg"))
        << ended.err.toStdString();
    EXPECT_EQ(ended.err.count('\n'), 1) << ended.err.toStdString();
    EXPECT_TRUE(ended.left.isEmpty()) << ended.left.join(", ").toStdString();
}

// An encoder that stops half-way (as one does on a full disk) after writing part of the file:
// its words end the render, and nothing is left under the video's name, nor the cut part.
TEST(VideoFaults, AnEncoderThatStopsLeavesNoCutFile) {
    const QTemporaryDir bin;
    QFile encoder(bin.filePath("ffmpeg"));
    ASSERT_TRUE(encoder.open(QIODevice::WriteOnly));
    encoder.write(
        "#!/bin/sh\n"
        "for output; do :; done\n"
        "head -c 30000000 >\"$output\"\n"
        "echo 'Error writing trailer: No space left on device' >&2\n"
        "exit 1\n");
    encoder.close();
    encoder.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const Ended ended = RenderWith(bin.path() + ":/usr/bin:/bin");
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.err.toStdString(),
              "qorvelin-video: the encoder stopped: Error writing trailer: No space left on "
              "device\n");
    EXPECT_TRUE(ended.left.isEmpty()) << ended.left.join(", ").toStdString();
}

}  // namespace

// The show on a 1024 x 768 projector, an X server narrower than the show, whose fonts the
// program cannot see: the show scaled down, in its own face. A storm of keys, those that type a
// character and those that type none, plays from the first tick until shortly before the key
// wait and again from the key to the end: none of it ends the wait or moves the show off its
// timeline (the checks every world makes see both).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/show_timeline.h"
#include "desktop_run.h"
#include "this_run.h"
#include "x_session.h"

namespace {

// Keys that type a character, keys that type none, and control combinations; none of them is
// one of the window manager's.
const QStringList kStormKeys{"a",       "space",  "Return",   "Escape", "Tab",       "BackSpace",
                             "z",       "5",      "Shift_L",  "F5",     "Left",      "ctrl+c",
                             "shift+q", "Delete", "KP_Enter", "Home",   "Control_R", "minus"};

QStringList StormKeys(int count, int delayMs) {
    QStringList arguments{"key", "--delay", QString::number(delayMs)};
    for (int key = 0; key < count; ++key) {
        arguments << kStormKeys[key % kStormKeys.size()];
    }
    return arguments;
}

// The storm before the wait comes in bursts of xdotool, from a thread of its own while the run
// takes its frames, and none is under way when step 13 begins by the timeline: a burst starts
// only where twice the longest one so far ends before then.
class StormBeforeTheWait {
  public:
    using Clock = std::chrono::steady_clock;

    StormBeforeTheWait(const XSession& x, const ShowProgram& show)
        : loaded_(Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(show.Now()))),
          thread_([this, environment = x.Environment()] { Storm(environment); }) {}
    ~StormBeforeTheWait() { Sent(); }
    StormBeforeTheWait(const StormBeforeTheWait&) = delete;
    StormBeforeTheWait& operator=(const StormBeforeTheWait&) = delete;

    // Once the storm is over: the keys it sent, and when it stopped.
    int Sent() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return sent_;
    }
    double StoppedAt() const { return stoppedAt_; }

  private:
    // The show's moment now, ms after its load.
    double Now() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - loaded_).count();
    }

    void Storm(const QProcessEnvironment& environment) {
        constexpr int kBurst = 150;
        constexpr auto kStopBy = static_cast<double>(kStepOnsetsMs[kKeyWaitStep] - 300);
        double longest = 0;
        while (Now() + 2 * longest + 200 < kStopBy) {
            const double started = Now();
            QProcess burst;
            burst.setProcessEnvironment(environment);
            burst.start("xdotool", StormKeys(kBurst, 3));
            if (!burst.waitForFinished(10000)) {
                break;
            }
            longest = std::max(longest, Now() - started);
            sent_ += kBurst;
        }
        stoppedAt_ = Now();
    }

    Clock::time_point loaded_;
    int sent_ = 0;
    double stoppedAt_ = -1;
    std::thread thread_;
};

std::unique_ptr<QTemporaryDir> fontless;

// A font configuration that knows no font at all, for the program alone.
QString NoFonts() {
    fontless = std::make_unique<QTemporaryDir>();
    QFile config(fontless->filePath("fonts.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QString(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>%1</cachedir></fontconfig>
)")
                     .arg(fontless->filePath("cache"))
                     .toUtf8());
    return config.fileName();
}

ShowRecord PlayOnTheProjector() {
    XSession x(QSize(1024, 768));
    std::unique_ptr<StormBeforeTheWait> storm;
    return PlayOnDesktop(x,
                         {{kBeforeFirstTick,
                           [&x, &storm](ShowProgram& show, ShowRecord& /*record*/) {
                               storm = std::make_unique<StormBeforeTheWait>(x, show);
                               return QString();
                           }},
                          {kInTheKeyWait,
                           [&storm](ShowProgram& /*show*/, ShowRecord& record) {
                               record.facts["keysBeforeTheWait"] = storm->Sent();
                               record.facts["stormStopped"] = storm->StoppedAt();
                               return QString();
                           }},
                          {"second row shown",
                           [&x](ShowProgram& /*show*/, ShowRecord& record) {
                               constexpr int kAfterTheKey = 3000;
                               record.facts["keysAfterTheKey"] = kAfterTheKey;
                               return x.Launch("xdotool", StormKeys(kAfterTheKey, 10)) == nullptr
                                          ? QString("the keys after the key did not go out")
                                          : QString();
                           }}},
                         {"FONTCONFIG_FILE=" + NoFonts()});
}

// Thousands of keys before step 13 clears the flag, and after the key: the wait ends at the key
// the viewer presses, not at one of them, and the show keeps its timeline (as the checks of
// every world see).
TEST(KeyStorm, EndsTheWaitOnlyAtTheKeyAfterItsRequest) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    EXPECT_GE(run.facts["keysBeforeTheWait"].toInt(), 2000);
    EXPECT_LT(run.facts["stormStopped"].toDouble(), MarkOf(run, "tick", kKeyWaitStep));
    EXPECT_GT(MarkOf(run, "tick", kKeyWaitStep + 1), run.facts["keyAt"].toDouble())
        << "a key of the storm ended the wait";
    EXPECT_GE(run.Marks("key").size(), 1000U) << "the storm's keys did not reach the show";
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayOnTheProjector();
    return run;
}

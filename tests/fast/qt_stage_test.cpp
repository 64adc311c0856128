// The real stage's clock, on Qt's offscreen platform: the pump grid, the tick rules, the
// random numbers, and the show's first two steps drawn for real.

#include <QTest>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "pixels.h"
#include "scripted_form.h"
#include "show/form1.h"
#include "stage/qt/qt_stage.h"

namespace {

using Clock = ScriptedForm::Clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs `action` once from the event loop, `ms` from now, unless it goes out of scope first.
class Later {
  public:
    Later(int ms, const std::function<void()>& action) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, action);
        timer_.start(ms);
    }

  private:
    QTimer timer_;
};

// On the grid, each pump returns 5 ms after the one before, to some hundredths of a
// millisecond; a pump that drifted would take 5 ms plus its drawing each time. A busy machine
// may make a pump late, and the grid then starts anew from it: that stretches some intervals,
// never the typical one.
TEST(QtStagePump, ConsecutiveDrawsReturnOnAFiveMillisecondGrid) {
    QtStage stage;
    ScriptedForm form;
    std::vector<double> intervals;
    form.load = [&] { stage.SetInterval(10); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        stage.Print(u"現");
        co_await stage.DoEvents();  // the first pump of a burst returns at once and starts the grid
        auto last = Clock::now();
        for (int pump = 1; pump < 200; ++pump) {
            stage.SetCurrentY(0);
            stage.Print(u"現");
            co_await stage.DoEvents();
            const auto now = Clock::now();
            intervals.push_back(MsBetween(last, now));
            last = now;
        }
        co_await stage.End();
    };
    EXPECT_EQ(stage.Play(form), 0);
    ASSERT_EQ(intervals.size(), 199U);
    const auto median = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), median, intervals.end());
    EXPECT_NEAR(*median, 5.0, 0.05);
}

TEST(QtStagePump, APumpWithNothingNewWaitsForAKeyAndAnswersItAtOnce) {
    QtStage stage;
    ScriptedForm form;
    std::vector<Clock::time_point> keys;
    int pumpsInWait = 0;
    std::optional<Clock::time_point> keyPressed;
    form.load = [&] { stage.SetInterval(10); };
    form.onKey = [&](std::int16_t /*code*/) { keys.push_back(Clock::now()); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        stage.Print(u"請按空白鍵");
        co_await stage.DoEvents();
        const Later press(300, [&] {
            keyPressed = Clock::now();
            QTest::keyClick(&stage.Window(), Qt::Key_Space);
        });
        while (keys.empty()) {
            co_await stage.DoEvents();
            ++pumpsInWait;
        }
        co_await stage.End();
    };
    EXPECT_EQ(stage.Play(form), 0);
    ASSERT_TRUE(keyPressed.has_value());
    // A pump on the 5 ms grid would have run some sixty times in those 300 ms.
    EXPECT_LE(pumpsInWait, 3);
    EXPECT_LT(MsBetween(keys.front(), form.ends.front()), 6);
}

TEST(QtStageTicks, ATickNeverStartsAStepWhileOneWaits) {
    QtStage stage;
    ScriptedForm form;
    form.load = [&] { stage.SetInterval(20); };
    form.tick = [&](int tick) -> ShowTask {
        if (tick == 0) {
            for (int pump = 0; pump < 60; ++pump) {
                stage.Print(u"現");
                co_await stage.DoEvents();
            }
        } else {
            co_await stage.End();
        }
    };
    EXPECT_EQ(stage.Play(form), 0);
    EXPECT_EQ(form.deepest, 1);
    ASSERT_EQ(form.starts.size(), 2U);
    EXPECT_GE(MsBetween(form.starts[0], form.ends[0]), 250);  // a dozen ticks' worth
    EXPECT_LT(MsBetween(form.ends[0], form.starts[1]), 15);
}

// A close that comes while a step runs ends the show once the step waits: it never goes on.
TEST(QtStageTicks, ClosingTheWindowInAStepEndsTheShowAtItsNextWait) {
    QtStage stage;
    ScriptedForm form;
    int pumpsAfterClose = 0;
    form.load = [&] { stage.SetInterval(10); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        stage.Window().close();
        for (;;) {
            co_await stage.DoEvents();
            ++pumpsAfterClose;
        }
    };
    EXPECT_EQ(stage.Play(form), 0);
    EXPECT_EQ(pumpsAfterClose, 0);
    EXPECT_EQ(form.starts.size(), 1U);
    EXPECT_EQ(form.ends.size(), 1U) << "the step was not destroyed";
}

// The close comes from the event loop while the step sleeps; the rest of the sleep is not
// waited for.
TEST(QtStageTicks, ClosingTheWindowDuringASleepEndsTheShowAtOnce) {
    QtStage stage;
    ScriptedForm form;
    bool sleepReturned = false;
    Clock::time_point closed;
    form.load = [&] { stage.SetInterval(10); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        const Later close(100, [&] {
            closed = Clock::now();
            stage.Window().close();
        });
        co_await stage.Sleep(3000);
        sleepReturned = true;
    };
    EXPECT_EQ(stage.Play(form), 0);
    EXPECT_FALSE(sleepReturned);
    ASSERT_EQ(form.ends.size(), 1U);
    ASSERT_NE(closed, Clock::time_point()) << "the window was not closed";
    EXPECT_LT(MsBetween(closed, form.ends[0]), 5);
}

// Keys that come during a sleep reach the show at the next pump, in the order they came. F11
// is the window's key, not the show's: it makes the window full screen at once, and types
// nothing.
TEST(QtStageTicks, KeysDuringASleepWaitForTheNextPumpButF11IsAnsweredAtOnce) {
    QtStage stage;
    ScriptedForm form;
    std::u16string typed;
    std::u16string typedBySleepsEnd;
    bool fullScreenBySleepsEnd = false;
    form.load = [&] { stage.SetInterval(10); };
    form.onKey = [&](std::int16_t code) { typed += static_cast<char16_t>(code); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        const Later type(50, [&] {
            QTest::keyClick(stage.Window().windowHandle(), Qt::Key_A);
            QTest::keyClick(stage.Window().windowHandle(), Qt::Key_F11);
            QTest::keyClick(stage.Window().windowHandle(), Qt::Key_B);
        });
        co_await stage.Sleep(300);
        typedBySleepsEnd = typed;
        fullScreenBySleepsEnd = stage.Window().isFullScreen();
        co_await stage.DoEvents();
        co_await stage.End();
    };
    EXPECT_EQ(stage.Play(form), 0);
    EXPECT_EQ(typedBySleepsEnd, u"");
    EXPECT_TRUE(fullScreenBySleepsEnd);
    EXPECT_EQ(typed, u"ab");
}

// A failing operation inside a step ends the program with status 1 and one line that says
// what failed, instead of leaving the event loop with an exception.
TEST(QtStageTicks, AFailureInAStepEndsTheProgramWithStatusOneAndSaysWhy) {
    QtStage stage;
    ScriptedForm form;
    form.load = [&] { stage.SetInterval(10); };
    form.tick = [&](int /*tick*/) -> ShowTask {
        co_await stage.DoEvents();
        stage.Picture1(18).SetVisible(true);
    };
    testing::internal::CaptureStderr();
    const int status = stage.Play(form);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(form.starts.size(), 1U) << "no tick after the failure";
    EXPECT_EQ(said,
              "qorvelin: 節目因錯誤而停止 (the show stopped because of an error: there is no card "
              "pane 18)\n");
}

TEST(QtStageRandom, RndIsAReproducibleFloatBelowOne) {
    QtStage stage;
    std::vector<float> first;
    stage.Randomize(45296.5F);
    double sum = 0;
    for (int draw = 0; draw < 100000; ++draw) {
        const float x = stage.Rnd();
        ASSERT_GE(x, 0.0F);
        ASSERT_LT(x, 1.0F);
        sum += x;
        if (draw < 10) {
            first.push_back(x);
        }
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);

    stage.Randomize(45296.5F);
    for (const float x : first) {
        EXPECT_EQ(stage.Rnd(), x);
    }
    stage.Randomize(45296.75F);
    std::set<float> other;
    for (int draw = 0; draw < 10; ++draw) {
        other.insert(stage.Rnd());
    }
    EXPECT_NE(other, std::set<float>(first.begin(), first.end()));
}

// Timer is the local time of day in seconds, to what a float holds: 1/128 s at the day's end.
TEST(QtStageRandom, TimerIsTheTimeOfDayInSeconds) {
    QtStage stage;
    const auto secondsNow = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; };
    double before = 0;
    double after = 0;
    float timer = 0;
    do {
        before = secondsNow();
        timer = stage.Timer();
        after = secondsNow();
    } while (after < before);  // midnight came in between
    EXPECT_GE(timer, before - 0.01);
    EXPECT_LE(timer, after + 0.01);
}

// The opening zoom and the first typed line, really drawn into the window's backing image.
TEST(QtStageShow, TheOpeningZoomEndsBlackAndStepOneTypesItsLineInGrey) {
    QtStage stage;
    Form1 show(stage);
    ScriptedForm form;
    form.load = [&] {
        show.Form_Load();
        stage.SetInterval(1);
    };
    const QImage& canvas = stage.Window().Canvas();
    // The brightest channel in a band of the show's logical pixels, which the window, maximised
    // on the small offscreen screen, draws scaled.
    auto brightest = [&](const QRect& logical) {
        const qreal scale = stage.Window().Scale();
        return Brightest(canvas, QRectF(logical.x() * scale, logical.y() * scale,
                                        logical.width() * scale, logical.height() * scale)
                                     .toAlignedRect());
    };
    int afterZoom = -1;
    form.tick = [&](int /*tick*/) -> ShowTask {
        co_await show.Timer1_Timer();  // step 0, the zoom
        afterZoom = brightest(QRect(0, 0, 900, 300));
        co_await show.Timer1_Timer();  // step 1, twenty characters fading in at y 40
        co_await stage.End();
    };
    EXPECT_EQ(stage.Play(form), 0);
    for (std::int16_t slot = 0; slot < 18; ++slot) {
        EXPECT_FALSE(dynamic_cast<QWidget&>(stage.Picture1(slot)).isVisibleTo(&stage.Window()));
    }
    EXPECT_EQ(afterZoom, 0);
    EXPECT_EQ(show.ShowStep, 2);
    EXPECT_EQ(brightest(QRect(0, 40, 900, 60)), 225);
    EXPECT_EQ(brightest(QRect(0, 0, 900, 38)), 0);
    EXPECT_EQ(brightest(QRect(0, 110, 900, 190)), 0);
}

}  // namespace

// The core every stage is built on, on the tests' recording stage: how the show's steps wait and
// go on, how keys reach them, and how a failure, a closed window and the show's end become the
// one outcome of the show.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording_stage.h"
#include "scripted_form.h"

namespace {

// Notes when it goes: when the coroutine that holds it ends, or is destroyed.
struct Leaving {
    std::function<void()> then;
    ~Leaving() { then(); }
};

// Plays a form whose load sets a 100 ms Interval and whose ticks do what `tick` says.
StageCore::Outcome Play(const std::function<ShowTask(RecordingStage&, int)>& tick,
                        RecordingStage& stage, ScriptedForm& form) {
    form.load = [&stage] { stage.SetInterval(100); };
    form.tick = [&tick, &stage](int n) { return tick(stage, n); };
    stage.Run(form, 10000);
    EXPECT_TRUE(stage.ShowOutcome().has_value()) << "the show did not end";
    return stage.ShowOutcome().value_or(StageCore::Outcome::Ended);
}

StageCore::Outcome Play(const std::function<ShowTask(RecordingStage&, int)>& tick,
                        RecordingStage& stage) {
    ScriptedForm form;
    return Play(tick, stage, form);
}

TEST(StageCore, ThereAreEighteenCardPanesAndAskingForAnotherIsAFailure) {
    RecordingStage stage;
    EXPECT_NO_THROW(stage.Picture1(0));
    EXPECT_NO_THROW(stage.Picture1(17));
    EXPECT_THROW(stage.Picture1(18), std::out_of_range);
    EXPECT_THROW(stage.Picture1(-1), std::out_of_range);

    RecordingStage playing;
    EXPECT_EQ(Play(
                  [](RecordingStage& s, int /*tick*/) -> ShowTask {
                      s.Picture1(18).SetVisible(true);
                      co_return;
                  },
                  playing),
              StageCore::Outcome::Failed);
    EXPECT_EQ(playing.failure, "there is no card pane 18");
    EXPECT_FALSE(playing.ended);
}

// Whatever a step throws ends the show as a failure, with its words, also from a task the step
// awaits; what comes after the throw never runs. The show's own end is no failure, and the step
// that awaits it never goes on. Once the show is over, nothing of it runs: a key handler that
// would fail is never called.
TEST(StageCore, AFailureEndsTheShowAndTheFirstReasonToEndStands) {
    RecordingStage unknown;
    EXPECT_EQ(Play(
                  [](RecordingStage& /*s*/, int /*tick*/) -> ShowTask {
                      throw 42;
                      co_return;
                  },
                  unknown),
              StageCore::Outcome::Failed);
    EXPECT_EQ(unknown.failure, "an unknown error");
    EXPECT_TRUE(unknown.Marked(StageMark::End).empty()) << "a failure is no end";

    RecordingStage nested;
    bool wentOn = false;
    const auto failing = [](RecordingStage& s) -> ShowTask {
        co_await s.DoEvents();
        throw std::runtime_error("the card is torn");
    };
    EXPECT_EQ(Play(
                  [&](RecordingStage& s, int /*tick*/) -> ShowTask {
                      co_await failing(s);
                      wentOn = true;
                  },
                  nested),
              StageCore::Outcome::Failed);
    EXPECT_EQ(nested.failure, "the card is torn");
    EXPECT_FALSE(wentOn);

    RecordingStage ended;
    ScriptedForm form;
    form.onKey = [](std::int16_t /*code*/) { throw std::runtime_error("too late"); };
    ended.PressKeyAt(500);
    EXPECT_EQ(Play(
                  [&wentOn](RecordingStage& s, int /*tick*/) -> ShowTask {
                      co_await s.End();
                      wentOn = true;
                  },
                  ended, form),
              StageCore::Outcome::Ended);
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(ended.failure, "");
    EXPECT_EQ(ended.now, 100) << "the run went on after the show's end";
}

// Closing the window in a pause ends the show at once: the step is destroyed where it waits,
// with every task it awaits, and never goes on.
TEST(StageCoreWaits, AClosedWindowDestroysTheWaitingStepWithTheTasksItAwaits) {
    RecordingStage stage;
    std::vector<std::string> gone;
    bool wentOn = false;
    const auto inner = [&](RecordingStage& s) -> ShowTask {
        const Leaving leaving{[&] { gone.push_back("inner at " + std::to_string(s.now)); }};
        co_await s.Sleep(3000);
        wentOn = true;
    };
    stage.CloseAt(1100);
    EXPECT_EQ(
        Play(
            [&](RecordingStage& s, int /*tick*/) -> ShowTask {
                const Leaving leaving{[&] { gone.push_back("step at " + std::to_string(s.now)); }};
                co_await inner(s);
                wentOn = true;
            },
            stage),
        StageCore::Outcome::Ended);
    EXPECT_EQ(gone, (std::vector<std::string>{"inner at 1100", "step at 1100"}));
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(stage.failure, "");
    EXPECT_EQ(stage.Marked(StageMark::End), std::vector<std::int64_t>{1100});
}

// A step that has fallen behind (a draw took longer than the grid allows) makes the delay up:
// its pumps go on at once, without the stage's loop in between, until its time has caught up
// with the clock; the next pump waits on the grid, and a close that came meanwhile is obeyed
// there.
TEST(StageCoreWaits, LatePumpsGoOnAtOnceUntilTheStepHasCaughtUp) {
    RecordingStage stage;
    bool drewOn = false;
    stage.CloseAt(110);
    EXPECT_EQ(Play(
                  [&](RecordingStage& s, int /*tick*/) -> ShowTask {
                      co_await s.DoEvents();  // at 100, on time
                      s.Print(u"現");
                      s.now += 12;            // that draw took 12 ms
                      co_await s.DoEvents();  // 105's draw, at once
                      s.Print(u"在");
                      co_await s.DoEvents();  // 110's, at once
                      drewOn = true;
                      co_await s.DoEvents();  // 115's waits; the close at 110 comes first
                      ADD_FAILURE() << "the show went on after the close";
                  },
                  stage),
              StageCore::Outcome::Ended);
    EXPECT_TRUE(drewOn) << "a late pump went through the loop, where the close came first";
    EXPECT_EQ(stage.Marked(StageMark::Pump), (std::vector<std::int64_t>{100, 112, 112}));
    EXPECT_EQ(stage.now, 112);
}

// A draw that takes longer than the show makes up gives the rest up, and the marks of the show's
// moments say how much was given up by then.
TEST(StageCoreWaits, TheMarksOfTheShowsMomentsTellTheTimeItGaveUp) {
    RecordingStage stage;
    EXPECT_EQ(Play(
                  [](RecordingStage& s, int tick) -> ShowTask {
                      if (tick == 1) {
                          co_await s.End();
                      }
                      co_await s.DoEvents();  // at 100
                      s.Print(u"現");
                      s.now += 100;  // that draw took 100 ms, 95 past its slot: 70 are given up
                      co_await s.DoEvents();
                      s.Announce(u"現");
                  },
                  stage),
              StageCore::Outcome::Ended);
    std::vector<std::pair<StageMark, int>> moments;
    for (const RecordingStage::Marking& marking : stage.marks) {
        if (marking.mark != StageMark::Pump && marking.mark != StageMark::Load) {
            moments.emplace_back(marking.mark, marking.detail);
        }
    }
    EXPECT_EQ(moments, (std::vector<std::pair<StageMark, int>>{{StageMark::Tick, 0},
                                                               {StageMark::Said, 70},
                                                               {StageMark::Tick, 70},
                                                               {StageMark::End, 70}}));
}

// During a step, keys wait for its next pump and reach the show in the order they came, also
// those typed in a sleep; a pump with nothing new to show waits for a key and goes on at its
// moment. Between steps a key reaches the show at once.
TEST(StageCoreWaits, KeysReachTheShowAtTheStepsNextPumpAndBetweenStepsAtOnce) {
    RecordingStage stage;
    ScriptedForm form;
    std::vector<std::int64_t> keys;
    form.onKey = [&](std::int16_t /*code*/) { keys.push_back(stage.now); };
    std::vector<std::int64_t> pumps;
    for (const std::int64_t at : {150, 170, 960, 1400}) {
        stage.PressKeyAt(at);
    }
    EXPECT_EQ(Play(
                  [&](RecordingStage& s, int tick) -> ShowTask {
                      if (tick == 1) {
                          co_await s.End();
                      }
                      s.Print(u"現");
                      co_await s.Sleep(500);  // 100 to 600
                      co_await s.DoEvents();  // returns at once: the sleep was something new
                      pumps.push_back(s.now);
                      co_await s.DoEvents();  // nothing new: waits for the key at 960
                      pumps.push_back(s.now);
                      s.SetInterval(1000);
                  },
                  stage, form),
              StageCore::Outcome::Ended);
    EXPECT_EQ(pumps, (std::vector<std::int64_t>{600, 960}));
    EXPECT_EQ(keys, (std::vector<std::int64_t>{600, 600, 960, 1400}));
    EXPECT_EQ(stage.tickStarts, (std::vector<std::int64_t>{100, 1960}));
}

// A key typed while a step sleeps its last sleep reaches the show as the step ends, as the
// stage's loop hands it over between ticks, not at whatever pump the next step makes first.
TEST(StageCoreWaits, AKeyTypedInAStepsLastSleepReachesTheShowBeforeTheNextStep) {
    RecordingStage stage;
    ScriptedForm form;
    std::vector<std::size_t> stepsStartedAtTheKey;
    form.onKey = [&](std::int16_t /*code*/) { stepsStartedAtTheKey.push_back(form.starts.size()); };
    stage.PressKeyAt(300);
    EXPECT_EQ(Play(
                  [](RecordingStage& s, int tick) -> ShowTask {
                      if (tick == 1) {
                          co_await s.End();  // no pump: a key still waiting would be lost
                      }
                      co_await s.Sleep(500);  // 100 to 600; the next tick is held until then
                  },
                  stage, form),
              StageCore::Outcome::Ended);
    EXPECT_EQ(stepsStartedAtTheKey, std::vector<std::size_t>{1});
    EXPECT_EQ(stage.Marked(StageMark::Key), std::vector<std::int64_t>{600});
    EXPECT_EQ(stage.tickStarts, (std::vector<std::int64_t>{100, 600}));
}

ShowTask NotePlayed(RecordingStage& stage, bool& played) {
    played = true;
    co_await stage.DoEvents();
}

// A task moved onto itself keeps its coroutine, which plays when it is awaited.
TEST(ShowTask, AssignedToItselfKeepsItsCoroutine) {
    RecordingStage stage;
    bool played = false;
    ShowTask task = NotePlayed(stage, played);
    ShowTask& same = task;
    task = std::move(same);
    EXPECT_TRUE(stage.Play(std::move(task)));
    EXPECT_TRUE(played);
}

}  // namespace

/*
 * Plays Form1 on a RecordingStage and checks the operation log: that the two card rows appear and
 * disappear at their steps, and how the key wait answers keys pressed at various moments. Shown
 * and Hidden build the expected Move, Show and Hide entries, and operator+ joins them. Show plays
 * the whole show with a single random draw of 0.25, and StepLog cuts one step's entries out of the
 * log. The Reveal fixture plays one show for the whole suite, with a key pressed as the wait
 * begins, and notes each card operation with the ShowStep current when it was logged. The KeyWait
 * tests each play a show of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "bench/show_timeline.h"
#include "recording_stage.h"
#include "show/card_reveal.h"
#include "show/form1.h"
#include "stage/face_metrics.h"

namespace {

// The row tops below are built from this: each row stands one text line below the y where its step
// typed.
constexpr float kLine = LineHeight(30);  // one text line at 30 points

using Log = std::vector<std::string>;

// Each card moved to its place and shown, in turn: {slot, x, y}.
struct Placed {
    int slot;
    int x;
    std::string y;
};
// Each card yields two entries, the move and then the show; for example {9, 40, top} gives "Move 9
// 40 <top>" and then "Show 9". y is a string because the log writes coordinates through
// LoggedNumber.
Log Shown(std::initializer_list<Placed> cards) {
    Log log;
    for (const Placed& card : cards) {
        log.push_back("Move " + std::to_string(card.slot) + " " + std::to_string(card.x) + " " +
                      card.y);
        log.push_back("Show " + std::to_string(card.slot));
    }
    return log;
}
Log Hidden(std::initializer_list<int> slots) {
    Log log;
    std::transform(slots.begin(), slots.end(), std::back_inserter(log),
                   [](int slot) { return "Hide " + std::to_string(slot); });
    return log;
}
// Takes its left side by value, so sums such as Shown(...) + Hidden(...) chain without changing
// either operand.
Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Matches by prefix, so moves, whatever their coordinates, count as card operations; the step test
// also uses it as a find_if predicate.
bool IsCardOperation(const std::string& op) {
    return op.starts_with("Move") || op.starts_with("Show") || op.starts_with("Hide");
}

// The whole show with the deal of arrangement 3 (a draw of 0.25).
struct Show {
    RecordingStage stage;
    Form1 form{stage};

    // Only one draw is given, and RecordingStage::Rnd repeats the last draw, so every Rnd returns
    // 0.25.
    Show() { stage.randomDraws = {0.25F}; }
    bool Play(std::int64_t limitMs = 200000) { return stage.Run(form, limitMs); }

    // The operations of step n (1 to 17), from its opening to the opening of the next step.
    Log StepLog(int n) const {
        const auto& log = stage.log;
        // Assumes each step opens with "FontSize 30" followed by "Cls". The search for the n-th
        // "Cls" after the first entry therefore finds step n, and begin - 1 takes in its
        // "FontSize".
        auto begin = std::find(log.begin() + 1, log.end(), "Cls");
        for (int cls = 1; cls < n; ++cls) {
            begin = std::find(begin + 1, log.end(), "Cls");
        }
        // The next "FontSize 30" opens step n + 1; where none follows, the slice runs to the end
        // of the log.
        const auto end = std::find(begin + 1, log.end(), "FontSize 30");
        return {begin - 1, end};
    }
};

// One show played with the key pressed as the wait begins, each card operation noted with the
// step it came in.
class Reveal : public testing::Test {
  protected:
    // Runs once, and every test reads the same recording. The observer is set before Play, so it
    // also sees Form_Load's eighteen Hides, and it reads ShowStep at the moment each operation is
    // logged.
    static void SetUpTestSuite() {
        show = new Show;
        show->stage.observer = [](const std::string& op) {
            if (IsCardOperation(op)) {
                cardOps.push_back(op);
                stepOfCardOp.push_back(show->form.ShowStep);
            }
        };
        show->stage.PressKeyAt(kKeyWaitBeginsMs);
        played = show->Play();
    }
    static void TearDownTestSuite() { delete show; }
    // If the show did not reach End within the limit, each test stops here rather than checking a
    // partial log.
    void SetUp() override { ASSERT_TRUE(played); }

    static inline Show* show = nullptr;
    static inline bool played = false;
    static inline Log cardOps;
    static inline std::vector<int> stepOfCardOp;
};

TEST_F(Reveal, RowsStandUnderTheLinesTheirStepsTyped) {
    // Eighteen Hides from the load, then two rows of 6 Moves, 6 Shows and 6 Hides: 18 + 2 × 18.
    ASSERT_EQ(cardOps.size(), 18U + 36U);  // the load hides all eighteen first
    const std::string top = LoggedNumber(40 + kLine + 40);
    // The first row's x values step by 154 from 40. The second row's step by 152 from 70, and its
    // tops alternate between the low and the high value, starting low.
    const std::string low = LoggedNumber(100 + kLine + 160);
    const std::string high = LoggedNumber(100 + kLine + 150);
    EXPECT_EQ(Log(cardOps.begin() + 18, cardOps.end()), Shown({{9, 40, top},
                                                               {13, 194, top},
                                                               {6, 348, top},
                                                               {5, 502, top},
                                                               {17, 656, top},
                                                               {1, 810, top}}) +
                                                            Hidden({9, 13, 6, 5, 17, 1}) +
                                                            Shown({{10, 70, low},
                                                                   {14, 222, high},
                                                                   {8, 374, low},
                                                                   {4, 526, high},
                                                                   {15, 678, low},
                                                                   {0, 830, high}}) +
                                                            Hidden({10, 14, 8, 4, 15, 0}));
    // Step 10 gives the first row's 12 moves and shows, step 13 its 6 hides, step 14 the second
    // row's 12, and step 15 its 6 hides.
    std::vector<int> steps(12, 10);
    steps.insert(steps.end(), 6, 13);
    steps.insert(steps.end(), 12, 14);
    steps.insert(steps.end(), 6, 15);
    EXPECT_EQ(std::vector<int>(stepOfCardOp.begin() + 18, stepOfCardOp.end()), steps);
}

// Each row is on screen for the pause that follows it; step 13 hides the first row together,
// only once its request is typed, and step 15 hides the second before its first character.
TEST_F(Reveal, EachRowStaysForItsPauseAndLeavesAtItsMoment) {
    // Returns everything logged after the first occurrence of op.
    const auto after = [](const Log& ops, const std::string& op) {
        return Log(std::find(ops.begin(), ops.end(), op) + 1, ops.end());
    };
    // A row comes whole: nothing is pumped between its first card and its last.
    for (const auto& [step, last, pause] :
         {std::tuple{10, "Show 1", "Sleep 3000"}, std::tuple{14, "Show 0", "Sleep 6000"}}) {
        const Log log = show->StepLog(step);
        const auto first = std::find_if(log.begin(), log.end(), IsCardOperation);
        const auto shown = std::find(log.begin(), log.end(), last);
        ASSERT_LT(first, shown) << "step " << step;
        // A DoEvents between the first card and the last Show would let a partly shown row be
        // drawn.
        EXPECT_EQ(std::count(first, shown, "DoEvents"), 0) << "step " << step;
        EXPECT_EQ(after(log, last), (Log{"DoEvents", pause})) << "step " << step;
    }

    const Log thirteen = show->StepLog(13);
    const auto firstHide = std::find(thirteen.begin(), thirteen.end(), "Hide 9");
    ASSERT_NE(firstHide, thirteen.end());
    // All of step 13's typing comes before the first row leaves.
    EXPECT_EQ(std::count(thirteen.begin(), firstHide, "Print"), 104);
    // Seven entries: the six hides in the order the row was placed, then one DoEvents.
    EXPECT_EQ(Log(firstHide, firstHide + 7), (Hidden({9, 13, 6, 5, 17, 1}) + Log{"DoEvents"}));
    EXPECT_EQ(thirteen.back(), "Sleep 1500");

    const Log fifteen = show->StepLog(15);
    // Nine entries: FontSize, Cls, the six hides, then the first Print, so no character is typed
    // while the second row is still up.
    EXPECT_EQ(Log(fifteen.begin(), fifteen.begin() + 9),
              (Log{"FontSize 30", "Cls"} + Hidden({10, 14, 8, 4, 15, 0}) + Log{"Print"}));
}

TEST(KeyWait, KeysBeforeTheFlagIsEmptiedAreDiscarded) {
    // Every key lands before kKeyWaitBeginsMs, so the wait starts with an empty KeyFlag and never
    // ends. The show stays in step 13, with 14 tick starts (steps 0 to 13), until the 120000 ms
    // limit.
    Show show;
    for (const std::int64_t at :
         std::initializer_list<std::int64_t>{0, 1000, 20000, 30000, 38300, kKeyWaitBeginsMs - 5}) {
        show.stage.PressKeyAt(at);  // the last while step 13 types its last character
    }
    EXPECT_FALSE(show.Play(120000));
    EXPECT_EQ(show.form.ShowStep, 13);
    EXPECT_EQ(show.stage.tickStarts.size(), 14U);
    EXPECT_TRUE(show.form.KeyFlag.empty());
}

TEST(KeyWait, AKeyPressedWhileTheRowIsHiddenEndsTheWaitAtItsFirstPump) {
    Show show;
    // The key comes in step 13 after its typing, at the first Hide. Step 14 still starts at its
    // usual onset, so that key ended the wait.
    show.stage.observer = [&](const std::string& op) {
        if (op == "Hide 9") {
            show.stage.PressKey();
        }
    };
    ASSERT_TRUE(show.Play());
    EXPECT_EQ(show.stage.tickStarts.at(14), kStepOnsetsMs.at(14));
}

TEST(KeyWait, TheFirstOfSeveralKeysEndsItAndTheRestChangeNothing) {
    Show show;
    for (std::int64_t at : {50000, 50001, 50003, 51000, 60000}) {
        show.stage.PressKeyAt(at);
    }
    ASSERT_TRUE(show.Play());
    // Only the key at 50000 counts: every step after the wait starts later by exactly the time the
    // wait lasted.
    const std::int64_t shift = 50000 - kKeyWaitBeginsMs;
    for (std::size_t step = kKeyWaitStep + 1; step < kStepOnsetsMs.size(); ++step) {
        EXPECT_EQ(show.stage.tickStarts.at(step), kStepOnsetsMs[step] + shift) << "step " << step;
    }
    EXPECT_EQ(show.form.KeyFlag, u"yes");
}

// The wait costs nothing meanwhile: its pump waits for a key, not for the next 5 ms.
TEST(KeyWait, WithoutAKeyTheShowWaitsForAnHourAndMore) {
    Show show;
    constexpr std::int64_t kHour = 3600 * 1000;
    // The limit lies an hour past the wait. The clock reaches it, yet the last pump mark is the
    // wait's start, so no pump ran while waiting.
    EXPECT_FALSE(show.Play(kHour + 40000));
    EXPECT_EQ(show.form.ShowStep, 13);
    EXPECT_EQ(show.stage.tickStarts.size(), 14U) << "no step started during the wait";
    EXPECT_EQ(show.stage.now, kHour + 40000);
    EXPECT_EQ(show.stage.Marked(StageMark::Pump).back(), kKeyWaitBeginsMs)
        << "a pump in the wait returned";
    EXPECT_TRUE(std::none_of(show.stage.panes.begin(), show.stage.panes.end(),
                             [](const RecordingPane& pane) { return pane.Visible(); }));
}

TEST(KeyWait, KeyPressOnlySetsTheFlag) {
    RecordingStage stage;
    Form1 form(stage);
    // Escape's code is passed, and it comes back unchanged with nothing logged: the handler only
    // sets KeyFlag.
    std::int16_t code = 27;
    form.Form_KeyPress(code);
    EXPECT_EQ(form.KeyFlag, u"yes");
    EXPECT_EQ(code, 27);
    EXPECT_TRUE(stage.log.empty());
}

}  // namespace

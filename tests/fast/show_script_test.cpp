/*
 * Plays the whole show once in virtual time on a RecordingStage, with one key press at the moment
 * the key wait begins, and checks what it recorded against the script. The checks cover the step
 * onsets and the card, key and end marks of the bench timeline, each step's draw count, line
 * heights, typed words and greys, the order of Cls and FontSize, the closing sleeps and the
 * announced lines. SetUpTestSuite plays the run once, and every test of the fixture reads the
 * stage and form it left behind. Only the test of out-of-range step numbers builds stages of its
 * own, each playing a single Timer1_Timer task.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/show_timeline.h"
#include "recording_stage.h"
#include "show/form1.h"
#include "show/show_script.h"

namespace {

// A grey with all three channels at v, the form every fade and plain line is compared in.
Color Grey(int v) {
    return RGB(v, v, v);
}

// One show, played with a key at the key wait's first pump, for every test that reads it.
class ShowScript : public testing::Test {
  protected:
    // The key is pressed exactly when the key wait begins, so the second row's mark falls
    // kSecondRowAfterKeyMs after that moment; 200000 ms of virtual time is the ceiling the whole
    // show must end within.
    static void SetUpTestSuite() {
        stage = new RecordingStage;
        form = new Form1(*stage);
        stage->PressKeyAt(kKeyWaitBeginsMs);
        ended = stage->Run(*form, 200000);
    }
    static void TearDownTestSuite() {
        delete form;
        delete stage;
    }
    // A show that ran out of time would make every later check meaningless, so each test stops
    // here first.
    void SetUp() override { ASSERT_TRUE(ended); }

    // Static so that the one run is shared by all tests; the form is deleted before the stage it
    // refers to.
    static inline RecordingStage* stage = nullptr;
    static inline Form1* form = nullptr;
    static inline bool ended = false;
};

// What the viewer reads in each step, each typed character of each line in turn.
std::u16string TypedText(const std::vector<RecordingStage::Draw>& draws) {
    std::u16string text;
    const RecordingStage::Draw* previous = nullptr;
    for (const auto& draw : draws) {
        // A draw at the same x and y as the one before repeats that position, as a fade does in
        // its greys, so only the first draw at a place adds its text; an empty text adds nothing
        // but still marks a new place.
        const bool samePlace =
            previous != nullptr && previous->x == draw.x && previous->y == draw.y;
        if (!samePlace) {
            text += draw.text;
        }
        previous = &draw;
    }
    return text;
}

// The timeline that the real runs are judged by (bench/show_timeline.json) is the one the show
// keeps in virtual time, where drawing takes none: each step's start, the marks of the cards
// coming and going and of the key, and the end, 5000 ms after the end step starts.
TEST_F(ShowScript, KeepsItsTimelineWordsAndDrawCounts) {
    EXPECT_EQ(stage->tickStarts,
              std::vector<std::int64_t>(kStepOnsetsMs.begin(), kStepOnsetsMs.end()));
    // Only the Cards marks are kept, with their detail: six cards at the first row, none when the
    // key wait clears them, six again after the key, and none at step 15.
    std::vector<std::pair<std::int64_t, int>> cards;
    for (const RecordingStage::Marking& marking : stage->marks) {
        if (marking.mark == StageMark::Cards) {
            cards.emplace_back(marking.time, marking.detail);
        }
    }
    EXPECT_EQ(cards, (std::vector<std::pair<std::int64_t, int>>{
                         {kFirstRowShownMs, 6},
                         {kKeyWaitBeginsMs, 0},
                         {kKeyWaitBeginsMs + kSecondRowAfterKeyMs, 6},
                         {kStepOnsetsMs[15], 0}}));
    EXPECT_EQ(stage->Marked(StageMark::Key), std::vector<std::int64_t>{kKeyWaitBeginsMs});
    EXPECT_EQ(stage->Marked(StageMark::End), std::vector<std::int64_t>{kShowEndMs});
    EXPECT_EQ(stage->now, kShowEndMs);

    // Step 1's 160, for example, is 20 positions of 8 draws each; step 18, the end step, draws
    // nothing.
    const std::vector<std::size_t> drawCounts{256, 160, 136, 168, 128, 104, 168, 140,  120, 80,
                                              17,  192, 144, 104, 36,  480, 384, 2560, 0};
    const std::vector<std::u16string> words{
        u"好戲就要上場了......",
        u"你相信這個世界上有超能力嗎? ",
        u"我現在就是要告訴你, 有....",
        u"現在我就要透過這個程式,證明給你們看..",
        u"等一下螢幕會出現數張撲克牌..",
        u"請你記住其中一張撲克牌,",
        u"記住,只要選一張,選定之後你就一直想著它",
        u"你不需要告訴我,你選了哪一張",
        u"也不需要按任何鍵,讓我來猜猜看",
        u"如果我猜中,那張牌就會自動消失!",
        u"請注意,撲克牌已經出現囉....",
        u"沒錯,繼續想,記住其中一張,不要說出來...",
        u"OK..,我已經知道你選哪一張了!",
        u"請按空白鍵,謎底揭曉吧!",
        u"看..你選的那一張撲克牌是不是不見了?而其他張有一部分還在,是不是?",
        u"哈哈哈...,我是不是猜中你選的牌了呢?其他你沒有選的牌, 還有一部分在螢幕上, 是不是?",
        u"你想知道為什麼我有超能力嗎?...嗯",
        u"好吧,告訴你..其實這是人類注意力運作機制的自然現象...稱為錯覺組合現象!",
        u""};
    // The height of each step's lines, in the order they are typed.
    const std::vector<std::vector<float>> lineYs{
        {0},  {40}, {80}, {120}, {120},     {120},     {120}, {0},       {40}, {40},
        {40}, {40}, {40}, {40},  {40, 100}, {40, 140}, {40},  {40, 190}, {}};
    for (int tick = 0; tick < 19; ++tick) {
        SCOPED_TRACE("step " + std::to_string(tick));
        const auto draws = stage->DrawsOfTick(tick);
        EXPECT_EQ(draws.size(), drawCounts[static_cast<std::size_t>(tick)]);
        std::vector<float> ys;
        for (const auto& draw : draws) {
            // A new y starts a line, so ys lists the lines of the step in the order they are
            // typed.
            if (ys.empty() || ys.back() != draw.y) {
                ys.push_back(draw.y);
            }
        }
        EXPECT_EQ(ys, lineYs[static_cast<std::size_t>(tick)]);
        // Step 0 is the zoom, which prints the whole line in each draw rather than a character at
        // a time, so only its first draw's text is compared.
        if (tick == 0) {
            EXPECT_EQ(draws.front().text, words[0]);
        } else {
            EXPECT_EQ(TypedText(draws), words[static_cast<std::size_t>(tick)]);
        }
    }
}

TEST_F(ShowScript, FadesEndInTheirGreyAndPlainLinesTypeInTheGreyLeftBehind) {
    // The grey in which each step's last draw ends, with 255 for the zoom's white; step 18 draws
    // nothing and is left out.
    const int lastGrey[] = {255, 225, 225, 225, 225, 225, 225, 241, 251,
                            193, 193, 225, 225, 225, 225, 225, 241, 253};
    for (int tick = 0; tick < 18; ++tick) {
        const auto draws = stage->DrawsOfTick(tick);
        EXPECT_EQ(draws.back().color, Grey(lastGrey[tick])) << "step " << tick;
    }
    // No draw in these steps fades: every draw has the grey that the step before left, for example
    // 193 in step 10 after step 9.
    for (int plainStep : {10, 13, 14, 15}) {
        for (const auto& draw : stage->DrawsOfTick(plainStep)) {
            ASSERT_EQ(draw.color, Grey(lastGrey[plainStep])) << "step " << plainStep;
        }
    }
}

TEST_F(ShowScript, StepOneTypesFiveEmptyPositionsAfterItsSpace) {
    const auto draws = stage->DrawsOfTick(1);
    ASSERT_EQ(draws.size(), 160U);
    // Position 14 is the line's space; the five positions after it draw empty texts, the last at x
    // 760, which is 19 positions of 40 pixels.
    EXPECT_EQ(draws[14 * 8].text, u" ");
    for (std::size_t d = 15 * 8; d < draws.size(); ++d) {
        EXPECT_EQ(draws[d].text, u"") << d;
    }
    EXPECT_EQ(draws.back().x, 760.0F);
}

TEST_F(ShowScript, EveryStepButTheZoomOpensAtThirtyPointsOnAClearedWindow) {
    const auto& log = stage->log;
    const auto firstCls = std::find(log.begin(), log.end(), "Cls");
    ASSERT_NE(firstCls, log.end());
    // One Cls for each of steps 1 to 17, each logged right after the font is set to 30 points.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cls"), 17);
    for (auto cls = firstCls; cls != log.end(); cls = std::find(cls + 1, log.end(), "Cls")) {
        EXPECT_EQ(*(cls - 1), "FontSize 30");
    }
    // The zoom (step 0) comes before the first Cls and leaves the window black and empty.
    EXPECT_EQ(std::count(log.begin(), firstCls, "Print"), 256);
}

TEST_F(ShowScript, EndStepHoldsTheLastLinesFiveSecondsAndEnds) {
    ASSERT_GE(stage->log.size(), 3U);
    // A step number past the script logs only Sleep 5000 and End, so the Sleep 1000 comes before
    // the end step begins.
    const std::vector<std::string> tail(stage->log.end() - 3, stage->log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Sleep 1000", "Sleep 5000", "End"}));
    EXPECT_EQ(form->ShowStep, 18);
    ASSERT_EQ(stage->draws.size(), 2560U) << "step 17's two lines are still there";
    EXPECT_EQ(stage->draws.front().tick, 17);
    EXPECT_TRUE(stage->DrawsOfTick(18).empty());
}

TEST_F(ShowScript, AnyStepNumberOutsideTheScriptEndsTheShow) {
    // Past both ends of the script and at the limits of int16, each value is played on a fresh
    // stage and ShowStep is left as it was.
    for (std::int16_t step : {18, 19, 1000, 32767, -1, -18, -32768}) {
        RecordingStage stage;
        Form1 form(stage);
        form.ShowStep = step;
        stage.Play(form.Timer1_Timer());
        EXPECT_TRUE(stage.ended) << step;
        EXPECT_EQ(stage.ShowOutcome(), StageCore::Outcome::Ended) << step;
        EXPECT_EQ(stage.TaskLog(), (std::vector<std::string>{"Sleep 5000", "End"})) << step;
        EXPECT_EQ(stage.TaskMs(), 5000) << step;
        EXPECT_EQ(form.ShowStep, step);
    }
}

// A reader who cannot see the window hears each line once it is complete: its words are those
// the line's draws put on the screen, told after the last of them and before the next line.
TEST_F(ShowScript, EveryTypedLineIsAnnouncedOnceCompleteWithTheWordsItShows) {
    const auto& announced = stage->announced;
    // One announcement for each message; each one covers the draws since the one before, so the
    // slices cover allDraws with none left over.
    ASSERT_EQ(announced.size(), ShowMessages().size());
    const auto& draws = stage->allDraws;
    std::size_t lineStart = 0;
    for (const auto& announcement : announced) {
        SCOPED_TRACE(testing::Message() << "after draw " << announcement.drawsBefore);
        ASSERT_GT(announcement.drawsBefore, lineStart);
        const std::vector<RecordingStage::Draw> line(draws.begin() + lineStart,
                                                     draws.begin() + announcement.drawsBefore);
        EXPECT_EQ(announcement.line, TypedText(line));
        lineStart = announcement.drawsBefore;
    }
    EXPECT_EQ(lineStart, draws.size());
    EXPECT_EQ(announced[1].line, u"你相信這個世界上有超能力嗎? ");
}

TEST_F(ShowScript, ItsMessagesAreEveryLineItTypesForTheFaceToHold) {
    const auto& messages = ShowMessages();
    // 21 messages for 18 typed steps, because steps 14, 15 and 17 each type a second line.
    ASSERT_EQ(messages.size(), 21U);
    EXPECT_EQ(messages.front(), u"好戲就要上場了......");
    EXPECT_EQ(messages.back(), u"稱為錯覺組合現象!");
}

}  // namespace

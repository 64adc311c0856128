// What every world shows of the show, judged on its one run: the steps on the show's timeline,
// and at each named moment the window or page showing what the show has drawn there, and
// nothing else. The frames are judged at the scale the show is drawn at in them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

#include "bench/show_timeline.h"
#include "frames.h"
#include "stage/face_metrics.h"
#include "stage/slot_card.h"
#include "this_run.h"

namespace {

#define REQUIRE_FRAME(frame)                                               \
    ASSERT_FALSE((frame).image.isNull()) << "no frame: the run took none"; \
    SCOPED_TRACE(testing::Message() << "the frame taken " << (frame).at << " ms after the load")

const double kLine = LineHeight(30);

class TheShow : public OnThisRun {
  protected:
    // The key that ended the wait: the first the show got once it was waiting.
    double EndingKey() const {
        const double waitBegins = MarkOf(run, kKeyWaitBegins.mark, kKeyWaitBegins.nth);
        const std::vector<double> keys = run.Marks("key");
        const auto key =
            std::find_if(keys.begin(), keys.end(), [&](double at) { return at >= waitBegins; });
        EXPECT_NE(key, keys.end()) << "no key reached the show in its key wait";
        return key == keys.end() ? -1 : *key;
    }
};

// Each step comes as long after the one before it as the timeline says, once the time the show
// gave up to a busy machine in between is taken off (each mark tells how much it has given up so
// far); so does the first step after the load, the next after the key wait, however long the
// wait lasted, and the end after the end step. A page that nobody saw keeps its lag instead, to
// make it up once seen again: a span it was hidden in is the world's own check. The show gives up
// no more than a fifth of itself.
TEST_F(TheShow, KeepsItsTimelineStepByStep) {
    std::vector<Mark> ticks;
    std::copy_if(run.marks.begin(), run.marks.end(), std::back_inserter(ticks),
                 [](const Mark& mark) { return mark.name == "tick"; });
    ASSERT_EQ(ticks.size(), kStepOnsetsMs.size());
    const std::optional<Mark> end = run.MarkOf("end");
    ASSERT_TRUE(end.has_value()) << "no end";
    const double wait = EndingKey() - MarkOf(run, kKeyWaitBegins.mark, kKeyWaitBegins.nth);
    // The ms from one mark to the next, but what was given up and what the key wait took.
    struct Span {
        const char* what;
        Mark from;
        Mark to;
        std::int64_t timeline;
    };
    std::vector<Span> spans{
        {"the first step after the load", {"load", 0, 0}, ticks[0], kStepOnsetsMs[0]}};
    for (std::size_t step = 1; step < ticks.size(); ++step) {
        spans.push_back({step == kKeyWaitStep + 1 ? "the step after the key wait" : "a step",
                         ticks[step - 1], ticks[step],
                         kStepOnsetsMs[step] - kStepOnsetsMs[step - 1]});
    }
    spans.push_back(
        {"the end after the end step", ticks.back(), *end, kShowEndMs - kStepOnsetsMs.back()});
    const std::vector<std::pair<double, double>> unseen = run.Unseen();
    double worst = 0;
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const Span& span = spans[n];
        const bool seen = std::none_of(unseen.begin(), unseen.end(), [&span](const auto& hidden) {
            return span.to.at > hidden.first && span.from.at < hidden.second;
        });
        if (!seen) {
            continue;
        }
        const double measured = span.to.at - span.from.at - (span.to.detail - span.from.detail) -
                                (n == kKeyWaitStep + 1 ? wait : 0);
        const double off = measured - static_cast<double>(span.timeline);
        worst = std::abs(off) > std::abs(worst) ? off : worst;
        EXPECT_NEAR(measured, static_cast<double>(span.timeline), kOnTimeWithin)
            << span.what << " (span " << n << ")";
    }
    std::printf("Measured: the show gave up %d ms; its spans kept the timeline within %.0f ms\n",
                end->detail, worst);
    EXPECT_LE(end->detail, kMostGivenUp) << "ms given up";
}

TEST_F(TheShow, ShowsTheEmptyWindowBeforeTheFirstTick) {
    const Frame& frame = run.FrameOf(kBeforeFirstTick);
    REQUIRE_FRAME(frame);
    ASSERT_LT(frame.at, MarkOf(run, "tick") - 100) << "the frame came too late to judge";
    ExpectEmptyInWindowColour(frame.image);
}

// Step 3: "現在我就要透過這個程式,證明給你們看..", 20 characters at y 120, faded to 225.
TEST_F(TheShow, FadesALineInAloneInItsLastGrey) {
    const Frame& frame = run.FrameOf("faded line");
    REQUIRE_FRAME(frame);
    ASSERT_LT(frame.at, MarkOf(run, "tick", 4)) << "the frame came after its step";
    ExpectLine(frame.image, 120, 225, 20);
    ExpectBlackElsewhere(frame.image, {120}, {});
}

// The step that shows the first row pauses 3000 ms after it: the row reaches the screen as the
// pause begins, not when it ends. Step 10's "請注意,撲克牌已經出現囉....", 16 characters at y 40,
// is typed in the 193 that step 9 left.
TEST_F(TheShow, ShowsTheFirstRowInThePauseAfterIt) {
    const Frame& frame = run.FrameOf("first row shown");
    const Frame& later = run.FrameOf("first row");
    REQUIRE_FRAME(frame);
    REQUIRE_FRAME(later);
    ASSERT_LT(frame.at, MarkOf(run, "tick", 11)) << "the frame came after the pause";
    const std::vector<QRect> cards = Cards(frame.image);
    ASSERT_EQ(cards, Cards(later.image)) << cards.size() << " cards where the row stands later";
    for (const QRect& card : cards) {
        EXPECT_TRUE(frame.image.copy(card) == later.image.copy(card));
    }
    ExpectLine(frame.image, 40, 193, 16);
    ExpectBlackElsewhere(frame.image, {40}, cards);
}

// Six different cards side by side, 4 apart from x 40 on, one line under step 11's "沒錯,繼續想,
// 記住其中一張,不要說出來...", 22 characters at y 40 faded to 225.
TEST_F(TheShow, LaysTheFirstRowOutUnderTheLine) {
    const Frame& frame = run.FrameOf("first row");
    REQUIRE_FRAME(frame);
    ASSERT_LT(frame.at, MarkOf(run, "tick", 12)) << "the frame came after its step";
    const std::vector<QRect> cards = Cards(frame.image);
    ASSERT_EQ(cards.size(), 6U);
    std::set<int> shown;
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "card " << k);
        ExpectCardAt(frame.image, cards[k], 40 + 154.0 * static_cast<double>(k), 80 + kLine);
        const int slot = SlotShownIn(frame.image, cards[k]);
        EXPECT_GE(slot, 0) << "not one of the card images";
        shown.insert(slot);
    }
    EXPECT_EQ(shown.size(), 6U) << "a card twice";
    ExpectLine(frame.image, 40, 225, 22);
    ExpectBlackElsewhere(frame.image, {40}, cards);
}

// Step 13's "請按空白鍵,謎底揭曉吧!", 12 characters at y 40 in 225, and nothing else, for as long
// as the wait lasts: the row has gone, and nothing moves.
TEST_F(TheShow, WaitsForTheKeyWithOnlyItsRequestOnTheScreen) {
    const Frame& first = run.FrameOf("key wait");
    const Frame& second = run.FrameOf("key wait later");
    REQUIRE_FRAME(first);
    REQUIRE_FRAME(second);
    EXPECT_GE(second.at - first.at, 900);
    ASSERT_LT(second.at, EndingKey()) << "the frames came after the key";
    EXPECT_TRUE(first.image == second.image) << "the screen changed during the wait";
    EXPECT_TRUE(Cards(first.image).empty()) << "a card is still showing";
    ExpectLine(first.image, 40, 225, 12);
    ExpectBlackElsewhere(first.image, {40}, {});
}

// Step 14 shows the second row and sleeps 6000 ms: the row is on the screen as the pause
// begins and stands still through it. It is shifted 30 to the right, its cards 2 apart and
// alternately 10 higher; at each position it has the first row's rank in another suit, and
// none of the first row's cards. Above it "看..你選的那一張撲克牌是不是不見了?" (19 characters) at
// 40 and "而其他張有一部分還在,是不是?" (15) at 100, both in 225.
TEST_F(TheShow, ShowsTheSecondRowShiftedAndStaggeredWithTheSameRanksInOtherSuits) {
    const Frame& frame = run.FrameOf("second row shown");
    const Frame& later = run.FrameOf("second row");
    const Frame& firstRow = run.FrameOf("first row");
    REQUIRE_FRAME(frame);
    REQUIRE_FRAME(later);
    REQUIRE_FRAME(firstRow);
    ASSERT_LT(later.at, MarkOf(run, "tick", 15)) << "the frame came after the pause";
    EXPECT_TRUE(frame.image == later.image) << "the screen changed in the pause";
    const std::vector<QRect> cards = Cards(frame.image);
    const std::vector<QRect> firstCards = Cards(firstRow.image);
    ASSERT_EQ(cards.size(), 6U);
    ASSERT_EQ(firstCards.size(), 6U);
    std::set<int> firstSlots;
    for (const QRect& card : firstCards) {
        firstSlots.insert(SlotShownIn(firstRow.image, card));
    }
    // The last line is typed at 100: the row stands 160 and 150 below the line after it.
    const double lower = 100 + kLine + 160;
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "card " << k);
        ExpectCardAt(frame.image, cards[k], 70 + 152.0 * static_cast<double>(k),
                     k % 2 == 0 ? lower : lower - 10);
        const int slot = SlotShownIn(frame.image, cards[k]);
        const int above = SlotShownIn(firstRow.image, firstCards[k]);
        ASSERT_GE(slot, 0) << "not one of the card images";
        ASSERT_GE(above, 0);
        EXPECT_EQ(SlotCard::Of(slot).rank, SlotCard::Of(above).rank)
            << "slots " << above << " and " << slot;
        EXPECT_NE(SlotCard::Of(slot).suit, SlotCard::Of(above).suit)
            << "slots " << above << " and " << slot;
        EXPECT_FALSE(firstSlots.contains(slot)) << "slot " << slot << " was in the first row";
    }
    ExpectLine(frame.image, 40, 225, 19);
    ExpectLine(frame.image, 100, 225, 15);
    ExpectBlackElsewhere(frame.image, {40, 100}, cards);
}

// Step 17's "好吧,告訴你..其實這是人類注意力運作機制的自然現象..." (29 characters) at 40 and
// "稱為錯覺組合現象!" (9) at 190, both faded to 253, held alone until the end.
TEST_F(TheShow, HoldsTheLastLinesAloneUntilItsEnd) {
    const Frame& frame = run.FrameOf("last lines");
    REQUIRE_FRAME(frame);
    ASSERT_LT(frame.at, MarkOf(run, "end")) << "the frame came after the end";
    ExpectLine(frame.image, 40, 253, 29);
    ExpectLine(frame.image, 190, 253, 9);
    ExpectBlackElsewhere(frame.image, {40, 190}, {});
}

}  // namespace

/*
 * Tests the deal. ChooseArrangement maps a draw in [0, 1) to one of six arrangements by the
 * thresholds 0.1, 0.2, 0.4, 0.6 and 0.8. The tests check those boundaries, the share each
 * arrangement gets, and the card layout ArrangementSlots gives each arrangement. They also check
 * that Form_Load draws once and copies the chosen arrangement into CardOrder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "recording_stage.h"
#include "show/deal.h"
#include "show/form1.h"
#include "stage/slot_card.h"

namespace {

// For a positive x this is the largest float below it, so each threshold is probed from just
// underneath.
float Below(float x) {
    return std::nextafter(x, 0.0F);
}

TEST(Deal, EachThresholdBelongsToTheArrangementAboveIt) {
    EXPECT_EQ(ChooseArrangement(0.0F), 1);
    EXPECT_EQ(ChooseArrangement(Below(1.0F)), 6);
    const float thresholds[] = {0.1F, 0.2F, 0.4F, 0.6F, 0.8F};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(thresholds[i]);
        EXPECT_EQ(ChooseArrangement(Below(thresholds[i])), i + 1);
        // For example, Below(0.1F) gives 1 and 0.1F gives 2; at 0.8F the result is 6.
        EXPECT_EQ(ChooseArrangement(thresholds[i]), i + 2);
    }
}

TEST(Deal, ArrangementsComeWithTheirShares) {
    std::mt19937 generator(20261208);
    std::map<int, int> counts;
    constexpr int kDraws = 200000;
    for (int i = 0; i < kDraws; ++i) {
        // The top 24 bits scaled by 2^-24 give a float exactly, always below 1.0. The fixed seed
        // makes the counts repeatable.
        const float x = static_cast<float>(generator() >> 8) * 0x1p-24F;
        ++counts[ChooseArrangement(x)];
    }
    // The shares are the widths of the threshold bands: 0.1, 0.1, then 0.2 each.
    const double expected[] = {0.1, 0.1, 0.2, 0.2, 0.2, 0.2};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_NEAR(counts[n] / static_cast<double>(kDraws), expected[n - 1], 0.005) << n;
    }
}

TEST(Deal, EveryArrangementHidesTheChosenCardAmongLookAlikes) {
    std::set<int> shown;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const Arrangement& dealt = ArrangementSlots(n);
        const std::set<int> distinct(dealt.begin(), dealt.end());
        // The two rows of six share no slot.
        EXPECT_EQ(distinct.size(), 12U) << "the rows share a card";
        std::map<char, int> ranksOfFirstRow;
        for (int position = 0; position < 6; ++position) {
            const int first = dealt[position];
            const int second = dealt[position + 6];
            EXPECT_EQ(SlotCard::Of(first).rank, SlotCard::Of(second).rank)
                << "position " << position + 1;
            EXPECT_NE(SlotCard::Of(first).suit, SlotCard::Of(second).suit)
                << "position " << position + 1;
            // Arrangements 1 and 2 pair different colours at the fifth position; every other pair
            // matches in colour.
            const bool colourException = n <= 2 && position == 4;
            EXPECT_EQ(SlotCard::Of(first).colour == SlotCard::Of(second).colour, !colourException)
                << "position " << position + 1;
            ++ranksOfFirstRow[SlotCard::Of(first).rank];
        }
        EXPECT_EQ(ranksOfFirstRow, (std::map<char, int>{{'J', 2}, {'K', 2}, {'Q', 2}}));
        shown.insert(distinct.begin(), distinct.end());
    }
    // The arrangements come in pairs: the second of each pair swaps the rows.
    for (int n = 1; n <= 6; n += 2) {
        const Arrangement& odd = ArrangementSlots(n);
        const Arrangement& even = ArrangementSlots(n + 1);
        EXPECT_TRUE(std::equal(odd.begin(), odd.begin() + 6, even.begin() + 6)) << n;
        EXPECT_TRUE(std::equal(odd.begin() + 6, odd.end(), even.begin())) << n;
    }
    // The six arrangements together use 15 slots, never 2, 3 or 11.
    EXPECT_EQ(shown.size(), 15U);
    for (int never : {2, 3, 11}) {
        EXPECT_FALSE(shown.contains(never)) << never;
    }
}

TEST(FormLoad, MaximisesSetsTheTickHidesEveryPaneAndDealsOnce) {
    RecordingStage stage;
    stage.randomDraws = {0.25F};
    Form1 form(stage);
    form.Form_Load();

    std::vector<std::string> expected{"WindowState 2", "Interval 1000"};
    for (int i = 0; i < 18; ++i) {
        expected.push_back("Hide " + std::to_string(i));
    }
    expected.insert(expected.end(), {"Randomize", "Rnd"});
    EXPECT_EQ(stage.log, expected);
    // Randomize is seeded with Timer, which on this stage returns timeOfDay.
    EXPECT_EQ(stage.seeds, std::vector<float>{stage.timeOfDay});
    for (const RecordingPane& pane : stage.panes) {
        EXPECT_FALSE(pane.Visible());
    }
    // A draw of 0.25 chooses arrangement 3, whose twelve slots come first; the last six entries
    // are 12 to 17.
    const std::array<std::int16_t, 18> dealt{9, 13, 6, 5,  17, 1,  10, 14, 8,
                                             4, 15, 0, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(form.CardOrder, dealt);
}

TEST(FormLoad, KeepsTheLastSixEntriesWhateverTheDraw) {
    // These draws land in arrangements 1, 2, 4, 5 and 6.
    for (float x : {0.0F, 0.15F, 0.5F, 0.7F, Below(1.0F)}) {
        RecordingStage stage;
        stage.randomDraws = {x};
        Form1 form(stage);
        form.Form_Load();
        const Arrangement& dealt = ArrangementSlots(ChooseArrangement(x));
        EXPECT_TRUE(std::equal(dealt.begin(), dealt.end(), form.CardOrder.begin())) << x;
        for (std::int16_t i = 12; i < 18; ++i) {
            EXPECT_EQ(form.CardOrder[i], i) << x;
        }
    }
}

}  // namespace

// After the show the page shows its two rows, the debrief: the first row's six cards above the
// second row's, each card under the one at its position, at the show's card size and fitted to
// the page as the show is, under the rows' names and over the line that says why the trick
// works, grey on black.

#include <gtest/gtest.h>

#include <cmath>

#include "frames.h"
#include "stage/fit_rule.h"
#include "this_run.h"
#include "web/debrief.h"

namespace {

TEST(TheDebrief, ShowsTheTwoRowsThatPlayedOneUnderTheOther) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    const QImage& frame = run.FrameOf("debrief").image;
    ASSERT_FALSE(frame.isNull()) << "no debrief";
    const QImage* played[] = {&run.FrameOf("first row").image, &run.FrameOf("second row").image};
    const double scale = FitScale(static_cast<float>(frame.width()),
                                  static_cast<float>(frame.height()), debrief::kExtent);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const auto top = static_cast<int>(std::lround(debrief::RowTop(row) * scale));
        const QRect band(0, top - 4, frame.width(),
                         static_cast<int>(std::lround(kCardHeight * scale)) + 8);
        const std::vector<QRect> cards = Cards(frame.copy(band));
        ASSERT_EQ(cards.size(), 6U);
        const std::vector<QRect> playedCards = Cards(*played[row]);
        ASSERT_EQ(playedCards.size(), 6U) << "the show's row was not seen whole";
        for (std::size_t position = 0; position < 6; ++position) {
            SCOPED_TRACE(testing::Message() << "position " << position);
            const QRect card = cards[position].translated(band.topLeft());
            EXPECT_NEAR(card.left(), debrief::CardLeft(position) * scale, 1);
            EXPECT_NEAR(card.top(), top, 1);
            EXPECT_NEAR(card.width(), kCardWidth * scale, 2);
            const int slot = SlotShownIn(frame, card);
            ASSERT_GE(slot, 0) << "not one of the card images";
            EXPECT_EQ(slot, SlotShownIn(*played[row], playedCards[position]))
                << "not the row's card";
        }
    }
    // The rows' names over them and the line under them.
    const auto lineHeight = static_cast<int>(std::lround(::LineHeight(debrief::kPoints) * scale));
    for (const float top : {debrief::RowTop(0), debrief::RowTop(1), debrief::LineTop()}) {
        const bool line = top == debrief::LineTop();
        const int y = static_cast<int>(std::lround(top * scale)) - (line ? 0 : lineHeight);
        const Ink ink = InkIn(frame, QRect(0, y, frame.width(), lineHeight));
        EXPECT_GT(ink.pixels, line ? 2000 : 300) << "no words at y " << y;
        EXPECT_EQ(ink.brightest, static_cast<int>(debrief::kGrey & 0xFFU)) << "at y " << y;
        EXPECT_TRUE(ink.allGrey) << "at y " << y;
    }
}

}  // namespace

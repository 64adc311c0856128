// On a screen narrower than the show everything is scaled down alike, from the top-left corner:
// the explanation's long line ends inside the window, whole, and the cards keep their shape and
// their places relative to their size.

#include <gtest/gtest.h>

#include "frames.h"
#include "stage/stage_services.h"
#include "this_run.h"

namespace {

TEST(OnANarrowScreen, TheWholeShowIsScaledIntoTheWindow) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    const Frame& last = run.FrameOf("last lines");
    ASSERT_FALSE(last.image.isNull());
    ASSERT_LT(ScaleOf(last.image), 1) << "the window holds the show one to one";
    const int width = last.image.width();
    const Ink line = InkIn(last.image, LineBand(last.image, 40));
    EXPECT_GE(line.box.right(), width * 85 / 100) << "the line does not reach across";
    EXPECT_LT(line.box.right(), width - 1) << "the line is cut at the window's edge";

    const QImage& row = run.FrameOf("first row").image;
    const std::vector<QRect> cards = Cards(row);
    ASSERT_EQ(cards.size(), 6U);
    const double cardWidth = cards.front().width();
    EXPECT_NEAR(cardWidth, kCardWidth * ScaleOf(row), 1);
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "card " << k);
        const QRect& card = cards[k];
        EXPECT_NEAR(card.left(), cardWidth * (40 + 154.0 * static_cast<double>(k)) / kCardWidth, 2);
        EXPECT_NEAR(card.height() * kCardWidth, card.width() * kCardHeight, 2 * kCardWidth)
            << "not a whole card";
        EXPECT_TRUE(row.rect().contains(card));
    }
}

}  // namespace

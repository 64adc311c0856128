// F11 in the key wait makes the window full screen, with no title bar or panel, and a second
// F11 maximised again. Neither is a key for the show: the wait goes on (the second row comes only
// after the space bar, as the timeline's checks see).

#include <gtest/gtest.h>

#include "frames.h"
#include "this_run.h"

namespace {

TEST(F11, TogglesFullScreenWithoutEndingTheKeyWait) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    EXPECT_TRUE(run.facts["wentFullScreen"].toBool()) << "not full screen by the desktop's word";
    EXPECT_EQ(run.Area("fullScreenClient"), run.Area("screen"));
    const Frame& full = run.FrameOf("key wait full screen");
    ASSERT_FALSE(full.image.isNull());
    ExpectLine(full.image, 40, 225, 12);
    ExpectBlackElsewhere(full.image, {40}, {});
    EXPECT_TRUE(run.facts["maximisedAgain"].toBool());
    EXPECT_EQ(run.Area("clientAgain"), run.Area("client"));
    EXPECT_LT(run.facts["backFromFullScreenAt"].toDouble(), run.facts["keyAt"].toDouble());
}

}  // namespace

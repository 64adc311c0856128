// The page in Firefox, played once as an exhibit (?exhibit) from its site, offline, on a touch
// screen smaller than the show (1024 x 600): a tap for the key. A tab in front hides the page for
// five seconds in the middle of the show. At the end the page shows the debrief by itself, holds
// it and plays again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "bench/show_timeline.h"
#include "frames.h"
#include "page_run.h"
#include "this_run.h"
#include "web/page_values.h"

namespace {

// A tab in front hides the page from a while after step 3 begins until step 6 has begun:
// steps 4 to 6 start while nobody sees them.
constexpr Moment kHiddenFrom = Step(3, 4255);
constexpr double kHiddenFor = 5000;

ShowRecord PlayInFirefox() {
    QJsonObject plan{{"engine", "firefox"}, {"query", "?exhibit"}, {"width", 1024},
                     {"height", 600},       {"touch", true},       {"site", true}};
    plan["steps"] = WholeShowSteps({{"faded line",
                                     {At(kHiddenFrom, {{"hide", "hidden"}, {"for", kHiddenFor}}),
                                      // Step 6 holds its line for 2000 ms.
                                      At(Said(6, 300), {{"capture", "after hidden"}})}}},
                                   {{"exhibit", "debrief"}}, "tap");
    return PlayPage(plan);
}

using InFirefox = OnThisRun;

// From its site the page installs its worker, which takes the page over at the first reload; with
// the server gone, the next reload plays the show that every world's checks judge.
TEST_F(InFirefox, TheSitePlaysOffline) {
    EXPECT_TRUE(run.facts["workerReady"].toBool()) << "no worker installed";
    EXPECT_TRUE(run.facts["controlled"].toBool()) << "the worker does not answer after a reload";
    EXPECT_TRUE(run.facts["offline"].toBool());
}

// An exhibit plays for ever, with nobody at the page but for a visitor's key at the wait: at the
// end it shows the two rows, holds them 20 s and plays again with a new deal, and it keeps
// asking to keep the screen awake.
TEST_F(InFirefox, AnExhibitShowsTheRowsAndThenPlaysAgainByItself) {
    const QJsonObject exhibit = run.facts["exhibit"].toObject();
    const double end = exhibit["end"].toDouble(-1);
    ASSERT_GE(end, 0) << "the show did not end";
    const double debriefAfter = exhibit["debrief"].toDouble() - end;
    const double nextLoadAfter = exhibit["nextLoad"].toDouble() - end;
    std::printf(
        "Measured: the exhibit's debrief %.0f ms after its end, the next show's load %.0f ms and "
        "its first step %.0f ms after it\n",
        debriefAfter, nextLoadAfter, exhibit["nextTick"].toDouble() - end);
    EXPECT_GE(debriefAfter, 0);
    EXPECT_LT(debriefAfter, kEarly);
    EXPECT_GE(nextLoadAfter, page::kExhibitDebriefMs);
    EXPECT_LT(nextLoadAfter, page::kExhibitDebriefMs + kLate);
    EXPECT_NEAR(exhibit["nextTick"].toDouble() - exhibit["nextLoad"].toDouble(), kStepOnsetsMs[0],
                kEarly);
    EXPECT_TRUE(run.facts["keptAwake"].toBool());
}

// A browser slows a hidden tab's timers to once a second. Once the page is seen again, the show is
// where its timeline says, not as late as it was hidden.
TEST_F(InFirefox, OnceTheHiddenPageIsSeenAgainTheShowIsWhereItsTimelineSays) {
    const QJsonObject hidden = run.facts["hidden"]["hidden"].toObject();
    const double from = hidden["from"].toDouble();
    const double until = hidden["until"].toDouble();
    // How late each step started against the timeline.
    const std::vector<double> ticks = run.Marks("tick");
    const auto late = [&ticks](std::size_t step) {
        return ticks.at(step) - static_cast<double>(kStepOnsetsMs.at(step));
    };
    std::size_t lastSeen = 0;
    std::size_t firstSeenAgain = 0;
    for (std::size_t step = 0; step < ticks.size(); ++step) {
        if (ticks[step] < from) {
            lastSeen = step;
        } else if (ticks[step] > until && firstSeenAgain == 0) {
            firstSeenAgain = step;
        }
    }
    ASSERT_GT(firstSeenAgain, lastSeen + 1) << "no step started while the page was hidden";
    EXPECT_GT(hidden["longestPumpGap"].toDouble(), 500) << "the browser did not slow the page";
    // A busy machine may hold back the start of a step or two; that is not lag the show kept.
    // Had it given up the hidden time, every step after it would be that much later.
    double leastLate = late(firstSeenAgain);
    for (std::size_t step = firstSeenAgain + 1; step < firstSeenAgain + 3; ++step) {
        leastLate = std::min(leastLate, late(step));
    }
    EXPECT_LE(leastLate, late(lastSeen) + kHiddenFor / 2)
        << "the steps after the hidden time came later than those before it";
    // The page seen again draws where the show is: step 6's line, whole.
    const QImage& back = run.FrameOf("after hidden").image;
    ASSERT_FALSE(back.isNull());
    ExpectLine(back, 120, 225, 20);
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayInFirefox();
    return run;
}

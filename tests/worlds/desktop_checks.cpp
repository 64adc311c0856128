// What every desktop shows of the program, judged on its one run: one maximised window titled
// Qorvelin, a key wait that costs nothing, and an end of the program's own, quiet, with status 0.

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cstdio>

#include "show_record.h"
#include "this_run.h"

namespace {

using TheProgram = OnThisRun;

// The whole screen but the title bar.
TEST_F(TheProgram, OpensOneMaximisedWindowTitledQorvelin) {
    EXPECT_EQ(run.facts["title"].toString().toStdString(), "Qorvelin");
    EXPECT_TRUE(run.facts["maximised"].toBool());
    const QRect client = run.Area("client");
    const QRect screen = run.Area("screen");
    EXPECT_EQ(client.width(), screen.width());
    EXPECT_GT(client.height(), screen.height() - 60);
    EXPECT_EQ(client.bottom(), screen.bottom());
}

// A pump with nothing new to show waits for a key: the program takes no processor time.
TEST_F(TheProgram, WaitsForTheKeyWithoutUsingTheProcessor) {
    const double share = run.facts["keyWaitCpuShare"].toDouble(-1);
    std::printf("Measured: %.1f %% of a core in the key wait\n", 100 * share);
    ASSERT_GE(share, 0.0) << "the process's processor time could not be read";
    EXPECT_LT(share, 0.05);
}

// The program ends as its show does, within the tolerance of a busy machine, with status 0
// and not a word on either stream.
TEST_F(TheProgram, EndsAsItsShowDoesQuietlyWithStatusZero) {
    ASSERT_TRUE(run.facts["ended"].toBool()) << "still running";
    EXPECT_FALSE(run.facts["crashed"].toBool()) << "ended by a signal";
    EXPECT_EQ(run.facts["status"].toInt(), 0);
    EXPECT_EQ(run.facts["stdout"].toString().toStdString(), "");
    EXPECT_EQ(run.facts["stderr"].toString().toStdString(), "");
    const double afterTheEnd = run.facts["exitAt"].toDouble() - MarkOf(run, "end");
    std::printf("Measured: the program ended %.0f ms after its show\n", afterTheEnd);
    EXPECT_GE(afterTheEnd, 0);
    EXPECT_LT(afterTheEnd, kLate);
}

}  // namespace

// What every browser shows of the page, judged on its one run: titled as the program's window,
// in Traditional Chinese as written in Taiwan, with the program's icon; the pointer out of the
// way once the mouse stands still.

#include <gtest/gtest.h>

#include "this_run.h"

namespace {

TEST(ThePage, IsTitledQorvelinInTaiwanChineseWithTheProgramsIcon) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    EXPECT_EQ(run.facts["title"].toString().toStdString(), "Qorvelin");
    EXPECT_EQ(run.facts["language"].toString().toStdString(), "zh-Hant-TW");
    EXPECT_EQ(run.facts["icon"].toString().toStdString(), "data:image/png;base64,");
    EXPECT_EQ(run.facts["values"]["pointer"].toString().toStdString(), "none")
        << "the pointer still shows after the mouse stood still";
}

}  // namespace

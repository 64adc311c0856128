// The main of every world's test program: its tests judge the one run that ThisRun() makes.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "this_run.h"

double MarkOf(const ShowRecord& run, const char* mark, int nth) {
    const std::optional<Mark> found = run.MarkOf(mark, nth);
    EXPECT_TRUE(found.has_value()) << "no " << mark << " mark number " << nth + 1;
    return found ? found->at : -1;
}

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);  // for the image plugins and the processes
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

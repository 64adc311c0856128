#pragma once

#include <gtest/gtest.h>

#include "show_record.h"

// The one run of the show that a world's tests judge: each world's test program defines it, and
// makes the run the first time a test asks for it.
const ShowRecord& ThisRun();

// The ms from the load mark to the `nth` mark named `mark`; a failed check and -1 when the run has
// no such mark.
double MarkOf(const ShowRecord& run, const char* mark, int nth = 0);

// The tests of a world's one run: each fails at once when the run could not be recorded.
class OnThisRun : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(run.failure.toStdString(), ""); }

    const ShowRecord& run = ThisRun();
};

#pragma once

#include "show_record.h"

// The one run of the show that a world's tests judge: each world's test program defines it, and
// makes the run the first time a test asks for it.
const ShowRecord& ThisRun();

// The ms from the load mark to the `nth` mark named `mark`; a failed check and -1 when the run has
// no such mark.
double MarkOf(const ShowRecord& run, const char* mark, int nth = 0);

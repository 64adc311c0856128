// The page in WebKitGTK's MiniBrowser, the engine of Safari, driven over WebDriver, played once
// from its file.

#include "page_run.h"
#include "this_run.h"

const ShowRecord& ThisRun() {
    static const ShowRecord run = [] {
        return PlayPage({{"engine", "webkit"}, {"steps", WholeShowSteps({}, {{"end", true}})}});
    }();
    return run;
}

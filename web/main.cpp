// Qorvelin in a browser: the page plays the show, and when it is over offers to play it again,
// each time with a new deal. It asks nothing of anyone and keeps nothing between runs.
//
// The page's script drives the program: once it is ready it starts a show (ShowStart), and it
// wakes the show's stage (ShowWake) at the moments the stage asks for and whenever input or a
// change comes; after the show, it may ask for the debrief (ShowDebrief). Nothing here waits.

#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>

#include "show/form1.h"
#include "stage/failure_words.h"
#include "stage/stage_trace.h"
#include "web/debrief.h"
#include "web/page.h"
#include "web/web_stage.h"

namespace {

// Tells a page that measures the show what the stage marks.
class TraceToThePage : public StageTrace {
  public:
    void Mark(StageMark mark, int detail) override { PageTrace(MarkName(mark), detail); }
};

struct Show {
    WebStage stage;
    Form1 form{stage};
};

TraceToThePage trace;
std::unique_ptr<Show> show;

// What C++ throws outside the show's handlers, which the stage answers itself, ends the show in
// the page's failure line too. A script's exception is no C++ exception: it goes on to the page,
// which ends the show in the same line. On its way it unwinds through the C++ frames between the
// page and the failing call, the stage's and the show's, and may leave them half done: after it
// the page never enters the module again (Page.enter refuses once the page has stopped).
template <typename Action>
void Attempt(const Action& action) {
    try {
        action();
    } catch (const std::exception& error) {
        PageFail(FailureLine(kStoppedByAnErrorWords, error.what()).c_str());
    } catch (...) {
        PageFail(FailureLine(kStoppedByAnErrorWords, "an unknown error").c_str());
    }
}

}  // namespace

extern "C" {

// A new show, with a new deal: the page starts one once it is ready, and again after each end.
EMSCRIPTEN_KEEPALIVE void ShowStart() {
    Attempt([] {
        show.reset();
        show = std::make_unique<Show>();
        show->stage.SetTrace(&trace);
        show->stage.Start(show->form);
    });
}

// The two rows of the show that just ended, side by side (web/debrief.h).
EMSCRIPTEN_KEEPALIVE void ShowDebrief() {
    Attempt([] {
        if (show) {
            ShowPageDebrief(show->stage, show->form.CardOrder);
        }
    });
}

// The page wakes the stage (WebStage::OnWake).
EMSCRIPTEN_KEEPALIVE void ShowWake(double inputAt) {
    Attempt([inputAt] {
        if (show) {
            show->stage.OnWake(inputAt);
        }
    });
}

}  // extern "C"

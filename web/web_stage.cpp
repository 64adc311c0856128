/*
 * Ties the stage core to the page: drawing, card places, the spoken line, keys and the wake timer
 * all become Page calls. The constructor makes a pane and a page card for each slot, empties the
 * spoken line, fits the drawing and drops the keys queued before the show. Each OnWake first
 * answers resizes and visibility changes, then hands the queued keys to the core and wakes it. Fit
 * works out the scale from the viewport and the extent, then repaints every kept stroke and places
 * every card again. ShowOver cancels the wake, lets the device sleep, and offers a replay only
 * when the show ended.
 */
#include "web/web_stage.h"

#include <emscripten.h>

#include <string>

#include "stage/face_metrics.h"
#include "stage/failure_words.h"
#include "stage/fit_rule.h"
#include "stage/slot_card.h"
#include "stage/window_grey.h"
#include "web/page.h"

namespace {

// How the page looks before the show's first tick: the window's grey, with black text.
constexpr Color kWindowColor = RGB(kWindowGrey, kWindowGrey, kWindowGrey);
constexpr Color kTextColor = RGB(0, 0, 0);
constexpr float kDefaultPoints = 12;

}  // namespace

void WebCardPane::VisibilityChanged() {
    PageShowCard(Slot(), Visible() ? 1 : 0);
}

void WebCardPane::Place() const {
    // The scale comes from the stage, so the card follows each Fit.
    PagePlaceCard(Slot(), Left(), Top(), kCardWidth, kCardHeight, stage_.Scale());
}

WebStage::WebStage() : StageCore(TextDrawing(kWindowColor, kTextColor, kDefaultPoints)) {
    panes_.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        panes_.emplace_back(*this, slot);
        PageAddCard(slot, SpokenName(SlotCard::Of(slot)).c_str());
    }
    // Empties the spoken line a previous show may have left.
    Say(u"");
    Fit();
    while (PageNextKey() >= 0) {
        // Keys from before the show are not the show's.
    }
}

void WebStage::OnWake(double inputAt) {
    HandlePageChanges();
    // All keys taken in one wake share one moment: the input's, or the present one when inputAt is
    // negative.
    const ShowClock::Ms at = inputAt >= 0 ? ShowClock::Ms(inputAt) : Now();
    for (int code = PageNextKey(); code >= 0; code = PageNextKey()) {
        KeyTyped(static_cast<char16_t>(code), at);
    }
    Wake();
}

void WebStage::Say(const std::u16string& line) {
    PageSay(line.data(), static_cast<int>(line.size()));
}

float WebStage::Timer() {
    return static_cast<float>(PageSecondsSinceMidnight());
}

// --- waiting --------------------------------------------------------------------------------

ShowClock::Ms WebStage::Now() const {
    // In the milliseconds of performance.now(), the clock that inputAt and PageWakeAt use.
    return ShowClock::Ms(emscripten_get_now());
}

void WebStage::WakeAt(std::optional<ShowClock::Ms> at) {
    // -1 asks for no wake, since the page never wakes at a negative moment.
    PageWakeAt(at ? at->count() : -1);
}

void WebStage::HandlePageChanges() {
    const int changes = PageTakeChanges();
    // Both bits may be set: changes of 3 mean a resize and a visibility change together.
    if ((changes & page::kResized) != 0) {
        Fit();
    }
    if ((changes & page::kVisibility) != 0) {
        SetSeen(PageVisible() != 0);
    }
}

// --- drawing --------------------------------------------------------------------------------

void WebStage::Erase() {
    PageErase(Drawing().BackColor());
}

void WebStage::Paint(const TextStroke& stroke) {
    // The stroke's size in points becomes pixels through EmPixels.
    PageDrawText(stroke.x, stroke.baseline, stroke.color, EmPixels(stroke.points),
                 stroke.text.data(), static_cast<int>(stroke.text.size()));
}

void WebStage::FitTo(Extent extent) {
    extent_ = extent;
    Fit();
}

// The drawing and the cards anew at the scale that fits the viewport now.
void WebStage::Fit() {
    scale_ = FitScale(static_cast<float>(PageViewportWidth()),
                      static_cast<float>(PageViewportHeight()), extent_);
    PageFit(scale_);
    // PageFit leaves the drawing blank, so everything kept is painted again and every card is
    // placed at the new scale.
    Erase();
    for (const TextStroke& stroke : Drawing().Strokes()) {
        Paint(stroke);
    }
    for (const WebCardPane& pane : panes_) {
        pane.Place();
    }
}

// --- the show's steps and its end ----------------------------------------------------------

void WebStage::StepStarting() {
    // The page is asked to stay awake once, at the first step.
    if (!awake_) {
        awake_ = true;
        PageKeepAwake(1);
    }
}

void WebStage::ShowOver() {
    // A wake that is still pending is cancelled.
    PageWakeAt(-1);
    if (awake_) {
        PageKeepAwake(0);
    }
    // A failed show offers no replay; its failure line stands instead.
    if (ShowOutcome() == Outcome::Ended) {
        PageShowOver();
    }
}

void WebStage::SayWhatFailed(const std::string& what) {
    PageFail(FailureLine(kStoppedByAnErrorWords, what).c_str());
}

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stage/fit_rule.h"
#include "stage/form_events.h"
#include "stage/placed_pane.h"
#include "stage/stage_core.h"

class WebStage;

// Picture1(i) on the page: a card above the drawing that shows the image of slot i's card. It never
// takes the keyboard. Its position is in the show's logical pixels; the page shows it scaled
// like the drawing.
class WebCardPane : public PlacedPane {
  public:
    WebCardPane(WebStage& stage, int slot) : PlacedPane(slot), stage_(stage) {}

    // Puts the card where it belongs at the stage's present scale.
    void Place() const;

  private:
    void Moved() override { Place(); }
    void VisibilityChanged() override;

    WebStage& stage_;
};

// The browser's stage: the page's drawing, its eighteen card panes, the tick timer and the
// runtime services, on the page's one thread, over the stage core. It fits the show into the
// viewport by the fit rule, as the desktop's stage does.
//
// The page's script drives it: the stage asks the page to wake it at a moment (PageWakeAt), and
// the page wakes it (OnWake) from its own timers at that moment, or at once when input or a
// change comes. The page's listeners only queue input and note changes; the stage takes them at
// each wake: keys go to the core, which hands them to the show at once between steps and at the
// next pump during one; a new viewport or visibility is answered at once. When the show ends,
// the page offers to play it again; when something fails, the page has said so and stopped.
class WebStage : public StageCore {
  public:
    // Shows the page empty, in the window's grey. The page must be prepared.
    WebStage();

    // Loads `form`; the page then wakes the stage as it asks.
    void Start(FormEvents& form) { Load(form); }
    // The page wakes the stage: the moment it asked for has come, or input or a change came,
    // at `inputAt` (performance.now()), or at no known moment when negative.
    void OnWake(double inputAt);

    float Scale() const { return scale_; }
    // Fits `extent` into the viewport from now on, by the fit rule, instead of the show's.
    void FitTo(Extent extent);

    // StageServices
    // The browser has no maximised page; the viewport is what there is.
    void SetWindowState(int /*state*/) override {}
    float Timer() override;

  private:
    // StageCore
    ShowClock::Ms Now() const override;
    void WakeAt(std::optional<ShowClock::Ms> at) override;
    void Erase() override;
    void Paint(const TextStroke& stroke) override;
    void Say(const std::u16string& line) override;
    PlacedPane& Pane(int slot) override { return panes_[static_cast<std::size_t>(slot)]; }
    void StepStarting() override;
    void ShowOver() override;
    void SayWhatFailed(const std::string& what) override;

    void HandlePageChanges();
    void Fit();

    std::vector<WebCardPane> panes_;
    Extent extent_ = kShowExtent;
    float scale_ = 1;
    bool awake_ = false;
};

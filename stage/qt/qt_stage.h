#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/form_events.h"
#include "stage/qt/card_pane_widget.h"
#include "stage/qt/screen_saver_inhibitor.h"
#include "stage/qt/show_window.h"
#include "stage/qt/wake_timer.h"
#include "stage/stage_core.h"

// The desktop's stage: the show window on the screen, its eighteen card panes, the timer that
// wakes the show and the runtime services, on Qt's one user-interface thread, over the stage
// core.
//
// The program runs one event loop, Qt's own. The show waits in it: the stage's one timer wakes
// it at the moment the core asks for, and until then the loop runs on, so what a step drew
// reaches the screen and the window repaints, answers the window manager and can be closed at
// any moment; F11 toggles full screen at once. Keys typed while a step waits reach the show at
// its next pump. A pump with nothing new for the screen waits for a key with no timer armed, so
// a show waiting for a key uses no processor time and answers the key as soon as it comes.
//
// Closing the window ends the show with status 0, and a failure of the show or of the stage
// ends it with status 1 once the viewer has read what failed.
class QtStage : public QObject, public StageCore {
  public:
    using Clock = std::chrono::steady_clock;

    // Needs a QApplication.
    QtStage();
    ~QtStage() override;

    // Loads `form`, shows the window and runs the event loop until the show is over; returns
    // the program's exit status.
    int Play(FormEvents& form);

    ShowWindow& Window() { return window_; }

    // StageServices
    void SetWindowState(int state) override;
    float Timer() override;

  private:
    // StageCore. A desktop's screen reader reads the window's widgets, and the show has none to
    // give it: the lines are said to nobody.
    ShowClock::Ms Now() const override;
    void WakeAt(std::optional<ShowClock::Ms> at) override;
    void Erase() override { window_.Erase(); }
    void Paint(const TextStroke& stroke) override { window_.Draw(stroke); }
    PlacedPane& Pane(int slot) override { return *panes_[static_cast<std::size_t>(slot)]; }
    void StepStarting() override;
    void ShowOver() override;
    void SayWhatFailed(const std::string& what) override;

    // Events of the window
    void OnFirstPainted();
    void PrepareForTheShow();
    // The event loop ends with `status` once it has handled what is pending.
    void ExitSoon(int status);

    ShowWindow window_;
    std::vector<std::unique_ptr<CardPaneWidget>> panes_;

    WakeTimer wakeTimer_;
    QTimer preparation_;
    QTimer exit_;
    int exitStatus_ = 0;
    ScreenSaverInhibitor screenSaver_;
};

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stage/form_events.h"
#include "stage/placed_pane.h"
#include "stage/show_clock.h"
#include "stage/show_random.h"
#include "stage/show_task.h"
#include "stage/stage_services.h"
#include "stage/stage_trace.h"
#include "stage/text_drawing.h"

// What every stage does alike, written once: the drawing state and the clock it keeps the
// show's time by, with every drawing and pane call marking the clock; the range of Picture1;
// when the show waits and when it goes on; and how the form's handlers run, with the show's end
// or a failure becoming the one outcome of the show.
//
// The show plays in steps, each a coroutine that the stage's own event loop drives. A tick starts
// a step, which runs until it awaits a pump or a sleep; the core then asks the stage to wake it at
// the moment that wait ends (WakeAt), and when the stage's loop says that the moment has come
// (Wake), it resumes the step. (A pump whose moment has already passed goes on at once.) Between
// steps it asks to be woken when the next tick is due. That is the one thing a stage does for the
// show's time. The rest it adapts to its world (the desktop's window, the browser's page, the
// tests' virtual time): it tells the time, draws, holds the card panes and says what failed.
//
// Keys (KeyTyped) reach the show at once between steps; during a step they wait for its next
// pump, in the order they came, and those still waiting when a step ends reach the show before
// the next step starts. A pump with nothing new to show waits for a key rather than a moment.
// The show ends when it awaits End, when the stage ends it (its window closed), or when a
// handler fails: a suspended step is then destroyed, never resumed.
//
// The core marks what happens on a trace, where one is set (stage_trace.h): the load, each
// step's start, every pump and sleep that gives the show back, each line the show completes,
// every key the show gets, each change of the cards on the screen (at the pump that shows it)
// and the end.
class StageCore : public StageServices {
  public:
    enum class Outcome {
        Ended,  // the show came to its end, or its window was closed
        Failed,
    };
    static constexpr int kSlotCount = 18;

    // Watches the show on the stage; null, the default, for none.
    void SetTrace(StageTrace* trace) { trace_ = trace; }
    const TextDrawing& Drawing() const { return drawing_; }
    // How the show ends, once it is to end.
    std::optional<Outcome> ShowOutcome() const { return outcome_; }

    // StageServices
    void SetCurrentX(float x) override { drawing_.SetCurrentX(x); }
    void SetCurrentY(float y) override { drawing_.SetCurrentY(y); }
    float CurrentY() const override { return drawing_.CurrentY(); }
    void SetFontSize(float points) override { drawing_.SetFontSize(points); }
    void SetForeColor(Color color) override { drawing_.SetForeColor(color); }
    void SetBackColor(Color color) override;
    void Cls() override;
    void Print(const std::u16string& text) override;
    // Marks the line, and has the stage say it.
    void Announce(const std::u16string& line) final;
    // The pane is fetched to be moved, shown or hidden.
    CardPane& Picture1(std::int16_t index) override;
    void SetInterval(std::int32_t ms) override;
    StageWait DoEvents() override { return {*this, StageWait::Kind::Pump}; }
    StageWait Sleep(std::int32_t ms) override { return {*this, StageWait::Kind::Sleep, ms}; }
    void Randomize(float seed) override { random_.Randomize(seed); }
    float Rnd() override { return random_.Rnd(); }
    StageWait End() override { return {*this, StageWait::Kind::End}; }

  protected:
    explicit StageCore(const TextDrawing& drawing) : drawing_(drawing) {}

    // --- the stage's own steps
    // The moment on the stage's steady clock.
    virtual ShowClock::Ms Now() const = 0;
    // The one way a stage waits for the show: it calls Wake() from its event loop once its clock
    // has reached `at`, and as soon after as it can; with none, at no moment (the show waits for
    // a key, or for nothing). Each call replaces the one before.
    virtual void WakeAt(std::optional<ShowClock::Ms> at) = 0;
    virtual void Erase() = 0;
    virtual void Paint(const TextStroke& stroke) = 0;
    // Tells a complete line to whoever hears the show rather than sees it, where the stage has a
    // screen reader to tell; by default nobody.
    virtual void Say(const std::u16string& /*line*/) {}
    virtual PlacedPane& Pane(int slot) = 0;
    // A step is about to start.
    virtual void StepStarting() {}
    // The show is over (ShowOutcome() says how): nothing of it runs any more.
    virtual void ShowOver() {}
    // Tells the viewer what failed; the show is then over.
    virtual void SayWhatFailed(const std::string& what) = 0;

    // --- the stage's own loop calls these
    void Load(FormEvents& form);
    // The moment asked for by WakeAt has come: the waiting step goes on, or the next one starts.
    void Wake();
    // A key typed at `at`, with its first UTF-16 code unit.
    void KeyTyped(char16_t code, ShowClock::Ms at);
    // The show is to end this way; the first reason stands.
    void EndShow(Outcome outcome);
    bool Ending() const { return outcome_.has_value(); }
    // A failure of the stage's own: the show is to end, and the viewer is told what failed;
    // the first reason stands.
    void Fail(const std::string& what);
    bool InStep() const { return clock_.InStep(); }
    // Whether anybody sees the stage: an unseen one gives none of its lag up.
    void SetSeen(bool seen) { clock_.SetSeen(seen); }
    // Marks `mark` on the trace, if there is one.
    void Mark(StageMark mark, int detail = 0) const {
        if (trace_ != nullptr) {
            trace_->Mark(mark, detail);
        }
    }
    // Marks a moment of the show, with the time it has given up by now.
    void MarkMoment(StageMark mark) {
        clock_.ShowTime(Now());
        Mark(mark, static_cast<int>(clock_.GivenUp().count()));
    }

  private:
    friend class StageWait;

    // A step that waits: for which wait, until when (none: for a key) and where it goes on.
    struct Wait {
        StageWait::Kind kind;
        bool waitedForAnEvent;  // a pump with nothing new to show
        std::optional<ShowClock::Ms> until;
        coro::coroutine_handle<> show;
    };
    struct Key {
        char16_t code;
        ShowClock::Ms at;
    };

    // The running step awaits its stage: false when it goes on at once.
    bool Suspend(const StageWait& wait, coro::coroutine_handle<> show);

    void StartStep();
    // The wait is over: the step goes on.
    void Resume(const Wait& wait);
    // A pump returns: its keys reach the show, and the trace hears of it. False once the show is
    // to end.
    bool PumpReturns(const Wait& pump);
    // Runs the step from `show` until it waits or ends.
    void Run(coro::coroutine_handle<> show);
    void DeliverKeys();
    int CardsShowing();
    // Marks how many cards show, when that changed since it was last marked.
    void MarkCards();
    // Asks the stage for the next wake.
    void Schedule();
    // Destroys what is left of the show, and tells the stage that it is over.
    void Stop();
    // Runs `action`; what it throws is a failure of the show.
    void Attempt(const std::function<void()>& action);

    TextDrawing drawing_;
    ShowClock clock_;
    ShowRandom random_;
    FormEvents* form_ = nullptr;
    StageTrace* trace_ = nullptr;
    std::optional<Outcome> outcome_;
    ShowTask step_;
    std::optional<Wait> wait_;
    std::vector<Key> keys_;
    int cardsMarked_ = 0;
    bool running_ = false;
};

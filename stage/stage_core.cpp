#include "stage/stage_core.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <stdexcept>
#include <utility>

bool StageWait::await_suspend(coro::coroutine_handle<> show) const {
    return stage_->Suspend(*this, show);
}

void StageCore::SetBackColor(Color color) {
    drawing_.SetBackColor(color);
    Erase();
    clock_.Changed();
}

void StageCore::Cls() {
    drawing_.Cls();
    Erase();
    clock_.Changed();
}

void StageCore::Print(const std::u16string& text) {
    if (const TextStroke* stroke = drawing_.Print(text)) {
        Paint(*stroke);
    }
    clock_.Changed();
}

void StageCore::Announce(const std::u16string& line) {
    MarkMoment(StageMark::Said);
    Say(line);
}

CardPane& StageCore::Picture1(std::int16_t index) {
    if (index < 0 || index >= kSlotCount) {
        throw std::out_of_range("there is no card pane " + std::to_string(index));
    }
    clock_.Changed();
    return Pane(index);
}

void StageCore::SetInterval(std::int32_t ms) {
    clock_.SetInterval(ms, Now());
}

// --- the stage's loop ---------------------------------------------------------------------

void StageCore::Load(FormEvents& form) {
    form_ = &form;
    Attempt([&form] { form.Form_Load(); });
    if (Ending()) {
        return;
    }
    cardsMarked_ = CardsShowing();
    Mark(StageMark::Load);
    Schedule();
}

// The stage's loop never runs while a step does: a step only ever waits by suspending.
void StageCore::Wake() {
    assert(!running_);
    if (form_ == nullptr) {
        return;
    }
    if (wait_) {
        if (wait_->until && Now() >= *wait_->until) {
            const Wait over = *wait_;
            wait_.reset();
            Resume(over);
        }
    } else if (const std::optional<ShowClock::Ms> due = clock_.TickDue(); due && Now() >= *due) {
        StartStep();
    }
    Schedule();
}

void StageCore::KeyTyped(char16_t code, ShowClock::Ms at) {
    assert(!running_);
    if (form_ == nullptr) {
        return;
    }
    keys_.push_back({code, at});
    if (!InStep()) {
        DeliverKeys();
    } else if (wait_ && !wait_->until) {
        // The event that the pump waited for: its waiting was the show's time passing.
        clock_.EventCame(at);
        wait_->until = clock_.Pump(Now());
    }
    Schedule();
}

void StageCore::Schedule() {
    if (form_ == nullptr) {
        return;
    }
    const std::optional<ShowClock::Ms> at = wait_ ? wait_->until : clock_.TickDue();
    Attempt([this, at] { WakeAt(at); });
}

// --- steps and their waits -----------------------------------------------------------------

void StageCore::StartStep() {
    if (!clock_.StartStep(Now())) {
        return;
    }
    StepStarting();
    MarkMoment(StageMark::Tick);
    Attempt([this] { step_ = form_->Timer1_Timer(); });
    if (!Ending()) {
        Run(step_.Start());
    }
}

// A pump ends at its slot on the draw grid or, with nothing new to show, once a key has come;
// keys that came while the step slept count as one. A pump whose slot has passed returns at
// once: a show that has fallen behind catches up on its clock without the stage's loop in
// between, drawing on rather than showing every late frame. A sleep ends on the show's time.
bool StageCore::Suspend(const StageWait& wait, coro::coroutine_handle<> show) {
    switch (wait.WaitKind()) {
        case StageWait::Kind::Pump: {
            Wait pump{StageWait::Kind::Pump, clock_.PumpWaitsForAnEvent(), std::nullopt, show};
            if (pump.waitedForAnEvent && !keys_.empty()) {
                clock_.EventCame(keys_.front().at);
            }
            if (!pump.waitedForAnEvent || !keys_.empty()) {
                const ShowClock::Ms now = Now();
                pump.until = clock_.Pump(now);
                if (*pump.until <= now) {
                    return !PumpReturns(pump);
                }
            }
            wait_ = pump;
            return true;
        }
        case StageWait::Kind::Sleep:
            wait_ = Wait{StageWait::Kind::Sleep, false, clock_.Sleep(wait.Ms(), Now()), show};
            return true;
        case StageWait::Kind::End:
            EndShow(Outcome::Ended);
            return true;
    }
    return true;
}

void StageCore::Resume(const Wait& wait) {
    if (wait.kind == StageWait::Kind::Pump) {
        if (!PumpReturns(wait)) {
            return;
        }
    } else {
        Mark(StageMark::Sleep);
    }
    Run(wait.show);
}

bool StageCore::PumpReturns(const Wait& pump) {
    DeliverKeys();
    if (Ending()) {
        return false;
    }
    MarkCards();
    Mark(StageMark::Pump, pump.waitedForAnEvent ? 1 : 0);
    return true;
}

void StageCore::Run(coro::coroutine_handle<> show) {
    running_ = true;
    show.resume();
    running_ = false;
    if (Ending()) {
        Stop();
    } else if (step_.Ended()) {
        clock_.EndStep();
        const ShowTask ended = std::move(step_);
        Attempt([&ended] { ended.RethrowIfFailed(); });
        // Keys typed during the step's last wait reach the show between the steps.
        if (!Ending()) {
            DeliverKeys();
        }
    }
}

void StageCore::DeliverKeys() {
    for (const Key& key : std::exchange(keys_, {})) {
        auto keyAscii = static_cast<std::int16_t>(key.code);
        MarkMoment(StageMark::Key);
        Attempt([this, &keyAscii] { form_->Form_KeyPress(keyAscii); });
        if (Ending()) {
            return;
        }
    }
}

int StageCore::CardsShowing() {
    int showing = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        showing += Pane(slot).Visible() ? 1 : 0;
    }
    return showing;
}

void StageCore::MarkCards() {
    if (trace_ == nullptr) {
        return;  // the panes are counted only for whoever watches
    }
    if (const int showing = CardsShowing(); showing != cardsMarked_) {
        cardsMarked_ = showing;
        Mark(StageMark::Cards, showing);
    }
}

// --- the end of the show --------------------------------------------------------------------

void StageCore::EndShow(Outcome outcome) {
    if (!outcome_) {
        outcome_ = outcome;
    }
    if (!running_) {
        Stop();
    }
}

// The outcome is set before the viewer is told, which may take a while.
void StageCore::Fail(const std::string& what) {
    if (outcome_) {
        return;  // ending already; the first reason stands
    }
    outcome_ = Outcome::Failed;
    SayWhatFailed(what);
    if (!running_) {
        Stop();
    }
}

// A step that awaits End stops here, once it has suspended, as does one that a failure or the
// stage ended meanwhile.
void StageCore::Stop() {
    if (form_ == nullptr) {
        return;
    }
    if (outcome_ == Outcome::Ended) {
        MarkMoment(StageMark::End);
    }
    form_ = nullptr;
    wait_.reset();
    keys_.clear();
    step_ = ShowTask();
    clock_.EndStep();
    ShowOver();
}

void StageCore::Attempt(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Fail(error.what());
    } catch (...) {
        Fail("an unknown error");
    }
}

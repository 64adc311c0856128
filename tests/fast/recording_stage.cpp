/*
 * A StageCore that records each operation as a text line in log instead of drawing, with a virtual
 * clock in now. Panes report moves and visibility changes through Record, Print also keeps a Draw
 * for each call, and Rnd returns scripted draws. Run loads the form, and RunUntil then advances
 * the clock from one pending close, key or wake to the next. StepStarting notes when each tick
 * starts and where tick 0's entries begin and end, for TaskLog and TaskMs.
 */
#include "recording_stage.h"

#include "scripted_form.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// The first whole millisecond at or after `moment`.
std::int64_t NotBefore(ShowClock::Ms moment) {
    // For example, 12.2 ms gives 13, and 12.0 ms stays 12.
    return static_cast<std::int64_t>(std::ceil(moment.count()));
}

}  // namespace

std::string LoggedNumber(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

void RecordingStage::Record(std::string operation) {
    log.push_back(std::move(operation));
    if (observer) {
        // The entry is already in log when the observer runs, so an observer that reads the log or
        // presses a key sees it.
        observer(log.back());
    }
}

void RecordingPane::Moved() {
    stage_.Record("Move " + std::to_string(Slot()) + " " + LoggedNumber(Left()) + " " +
                  LoggedNumber(Top()));
}

void RecordingPane::VisibilityChanged() {
    stage_.Record((Visible() ? "Show " : "Hide ") + std::to_string(Slot()));
}

RecordingStage::RecordingStage() : StageCore(TextDrawing(RGB(240, 240, 240), RGB(0, 0, 0), 9)) {
    // Reserving first means no reallocation moves the panes while they are being built.
    panes.reserve(kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        panes.emplace_back(*this, i);
    }
    SetTrace(&markWatch_);
}

bool RecordingStage::Run(FormEvents& form, std::int64_t limitMs) {
    Load(form);
    RunUntil(limitMs);
    return ended;
}

bool RecordingStage::Play(ShowTask task, std::int64_t limitMs) {
    OneTask form(*this, std::move(task));
    Run(form, limitMs);
    // Success needs both End and no recorded failure; Run alone reports only End.
    return ended && failure.empty();
}

std::vector<std::string> RecordingStage::TaskLog() const {
    // Tick 0's entries: from its start to where tick 1 started, or to the end of the log if tick 1
    // never started.
    return {log.begin() + static_cast<std::ptrdiff_t>(taskLogStart_),
            log.begin() + static_cast<std::ptrdiff_t>(tick_ > 0 ? taskLogEnd_ : log.size())};
}

std::int64_t RecordingStage::TaskMs() const {
    // Tick 0 lasts until tick 1 starts, or until now if it never does.
    return (tickStarts.size() > 1 ? tickStarts[1] : now) - tickStarts.at(0);
}

std::vector<std::int64_t> RecordingStage::Marked(StageMark mark) const {
    std::vector<std::int64_t> moments;
    for (const Marking& marking : marks) {
        if (marking.mark == mark) {
            moments.push_back(marking.time);
        }
    }
    return moments;
}

// At one moment, the window's close comes first, then a key, then the wake. A step that waits
// for a key that never comes waits until the limit.
void RecordingStage::RunUntil(std::int64_t limitMs) {
    // Each pass handles one event: the earliest of the pending close, the earliest pending key and
    // the wake rounded up to a whole millisecond. On a tie the close wins, then the key.
    while (!over_) {
        const auto key = std::min_element(pendingKeys_.begin(), pendingKeys_.end());
        std::vector<std::int64_t> moments;
        if (closeAt_) {
            moments.push_back(*closeAt_);
        }
        if (key != pendingKeys_.end()) {
            moments.push_back(*key);
        }
        if (wakeAt_) {
            moments.push_back(NotBefore(*wakeAt_));
        }
        const auto next = std::min_element(moments.begin(), moments.end());
        // With nothing pending and no step running, the show is idle, and the clock stays where it
        // is.
        if (next == moments.end() && !InStep()) {
            return;  // nothing to wait for
        }
        if (next == moments.end() || *next > limitMs) {
            // A waiting step keeps waiting, but the clock still reaches the limit.
            now = std::max(now, limitMs);  // the step waits on
            return;
        }
        now = std::max(now, *next);
        if (closeAt_ && *closeAt_ <= now) {
            closeAt_.reset();
            EndShow(Outcome::Ended);
        } else if (key != pendingKeys_.end() && *key <= now) {
            pendingKeys_.erase(key);
            // Each pending key arrives as a space at its own moment, one per pass.
            KeyTyped(u' ', Now());
        } else {
            Wake();
        }
    }
}

void RecordingStage::PressKeyAt(std::int64_t at) {
    pendingKeys_.push_back(at);
}

std::vector<RecordingStage::Draw> RecordingStage::DrawsOfTick(int tick) const {
    std::vector<Draw> result;
    std::copy_if(allDraws.begin(), allDraws.end(), std::back_inserter(result),
                 [tick](const Draw& draw) { return draw.tick == tick; });
    return result;
}

void RecordingStage::SetWindowState(int state) {
    Record("WindowState " + std::to_string(state));
}

void RecordingStage::SetFontSize(float points) {
    StageCore::SetFontSize(points);
    Record("FontSize " + LoggedNumber(points));
}

void RecordingStage::Cls() {
    StageCore::Cls();
    Record("Cls");
}

void RecordingStage::Print(const std::u16string& text) {
    const TextDrawing& d = Drawing();
    // The Draw is captured before StageCore::Print, so it holds the state the text was printed
    // with.
    const Draw draw{d.CurrentX(), d.CurrentY(), d.ForeColor(), d.FontSize(), text, now, tick_};
    StageCore::Print(text);
    draws.push_back(draw);
    allDraws.push_back(draw);
    Record("Print");
}

void RecordingStage::Say(const std::u16string& line) {
    // Notes the line, the moment, and how many draws came before it.
    announced.push_back({line, now, allDraws.size()});
}

void RecordingStage::SetInterval(std::int32_t ms) {
    StageCore::SetInterval(ms);
    Record("Interval " + std::to_string(ms));
}

StageWait RecordingStage::DoEvents() {
    Record("DoEvents");
    return StageCore::DoEvents();
}

StageWait RecordingStage::Sleep(std::int32_t ms) {
    Record("Sleep " + std::to_string(ms));
    return StageCore::Sleep(ms);
}

float RecordingStage::Timer() {
    return timeOfDay;
}

void RecordingStage::Randomize(float seed) {
    seeds.push_back(seed);
    Record("Randomize");
}

float RecordingStage::Rnd() {
    Record("Rnd");
    // The index is capped at the last draw, so calls beyond the list repeat it; the list must not
    // be empty.
    const float draw = randomDraws.at(std::min(nextRandom_, randomDraws.size() - 1));
    ++nextRandom_;
    return draw;
}

StageWait RecordingStage::End() {
    Record("End");
    ended = true;
    return StageCore::End();
}

void RecordingStage::StepStarting() {
    // After the increment, tick 0 marks where TaskLog begins and tick 1 where it ends.
    ++tick_;
    tickStarts.push_back(now);
    if (tick_ == 0) {
        taskLogStart_ = log.size();
    } else if (tick_ == 1) {
        taskLogEnd_ = log.size();
    }
}

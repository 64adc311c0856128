#pragma once

// Forms for the tests of the stages, whose load, keys and steps do what a test says.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "stage/form_events.h"
#include "stage/stage_services.h"

// Tick n plays `tick(n)`, counting from 0. Each step's start and end are noted on the steady
// clock, also the end of one that the stage destroys where it waits, and how many steps ran at
// once at the most.
class ScriptedForm : public FormEvents {
  public:
    using Clock = std::chrono::steady_clock;

    std::function<void()> load = [] {};
    std::function<ShowTask(int tick)> tick;
    std::function<void(std::int16_t code)> onKey = [](std::int16_t /*code*/) {};
    std::vector<Clock::time_point> starts;
    std::vector<Clock::time_point> ends;
    int deepest = 0;

    void Form_Load() override { load(); }
    void Form_KeyPress(std::int16_t& KeyAscii) override { onKey(KeyAscii); }
    ShowTask Timer1_Timer() override { return Step(static_cast<int>(starts.size())); }

  private:
    ShowTask Step(int n) {
        ++depth_;
        deepest = std::max(deepest, depth_);
        starts.push_back(Clock::now());
        struct Leave {
            ScriptedForm& form;
            ~Leave() {
                form.ends.push_back(Clock::now());
                --form.depth_;
            }
        } leave{*this};
        co_await tick(n);
    }

    int depth_ = 0;
};

// Plays one task as the step of the first tick, a millisecond after the load; the next tick,
// which comes right after the task, ends the show.
class OneTask : public FormEvents {
  public:
    OneTask(StageServices& stage, ShowTask task) : stage_(stage), task_(std::move(task)) {}

    void Form_Load() override { stage_.SetInterval(1); }
    void Form_KeyPress(std::int16_t& /*KeyAscii*/) override {}
    ShowTask Timer1_Timer() override { return ticks_++ == 0 ? std::move(task_) : End(); }

  private:
    ShowTask End() { co_await stage_.End(); }

    StageServices& stage_;
    ShowTask task_;
    int ticks_ = 0;
};

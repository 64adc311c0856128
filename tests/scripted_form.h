#pragma once

// Forms for the tests of the stages, whose load, keys and steps do what a test says.

#include <cstdint>
#include <functional>
#include <utility>

#include "stage/form_events.h"
#include "stage/stage_services.h"

// Tick n plays `tick(n)`, counting from 0.
struct ScriptedForm : FormEvents {
    std::function<void()> load = [] {};
    std::function<ShowTask(int tick)> tick;
    std::function<void(std::int16_t code)> onKey = [](std::int16_t /*code*/) {};
    int ticks = 0;

    void Form_Load() override { load(); }
    void Form_KeyPress(std::int16_t& KeyAscii) override { onKey(KeyAscii); }
    ShowTask Timer1_Timer() override { return tick(ticks++); }
};

// Plays one task as the step of the first tick, a millisecond after the load, and then ends the
// show.
class OneTask : public FormEvents {
  public:
    OneTask(StageServices& stage, ShowTask task) : stage_(stage), task_(std::move(task)) {}

    void Form_Load() override { stage_.SetInterval(1); }
    void Form_KeyPress(std::int16_t& /*KeyAscii*/) override {}
    ShowTask Timer1_Timer() override { return PlayThenEnd(); }

  private:
    ShowTask PlayThenEnd() {
        co_await task_;
        co_await stage_.End();
    }

    StageServices& stage_;
    ShowTask task_;
};

#pragma once

#include <cstdint>

#include "stage/show_task.h"

// The handlers the stage calls on the show window, one at a time, on the one thread.
class FormEvents {
  public:
    virtual ~FormEvents() = default;
    // Once, before the window is first shown.
    virtual void Form_Load() = 0;
    // For every key press that yields a typed character, with its first UTF-16 code unit.
    virtual void Form_KeyPress(std::int16_t& KeyAscii) = 0;
    // Each tick of Timer1 starts a step, which the stage runs to its end, resuming it after each
    // of its waits; no tick starts another step while one runs.
    virtual ShowTask Timer1_Timer() = 0;
};

#pragma once

#include <cstdint>

#include "stage/coroutine.h"

class StageCore;

// What the show awaits of its stage: a pump, a sleep, or the end. Awaiting one suspends the
// show, and the stage's core takes it over: it resumes the show once the wait is over (a pump at
// the draw grid's next moment, with the keys that came delivered first, at once when that moment
// has passed; a sleep at its end), or lets it go on at once. The end never resumes it: the core
// destroys the suspended show instead, as it does when the window closes or something fails.
class [[nodiscard]] StageWait {
  public:
    enum class Kind { Pump, Sleep, End };

    StageWait(StageCore& stage, Kind kind, std::int32_t ms = 0)
        : stage_(&stage), kind_(kind), ms_(ms) {}

    Kind WaitKind() const { return kind_; }
    // A sleep's length.
    std::int32_t Ms() const { return ms_; }

    bool await_ready() const noexcept { return false; }
    // Defined with the core (stage_core.cpp).
    bool await_suspend(coro::coroutine_handle<> show) const;
    void await_resume() const noexcept {}

  private:
    StageCore* stage_;
    Kind kind_;
    std::int32_t ms_;
};

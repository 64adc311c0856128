#pragma once

#include <cstdint>

#include "stage/coroutine.h"

// What the show awaits of its stage: a pump, a sleep, or the end. Awaiting one suspends the
// show, and the stage resumes it once the wait is over: a pump at the draw grid's next moment,
// with the keys that came delivered first (at once, when that moment has passed); a sleep at its
// end. The end never resumes it: the stage destroys the suspended show instead, as it does when
// the window closes or something fails.
class [[nodiscard]] StageWait {
  public:
    enum class Kind { Pump, Sleep, End };

    // What the show awaits: the stage, which takes over the suspended show, or lets it go on at
    // once (false).
    class Stage {
      public:
        virtual bool Suspend(const StageWait& wait, coro::coroutine_handle<> show) = 0;

      protected:
        ~Stage() = default;
    };

    StageWait(Stage& stage, Kind kind, std::int32_t ms = 0)
        : stage_(&stage), kind_(kind), ms_(ms) {}

    Kind WaitKind() const { return kind_; }
    // A sleep's length.
    std::int32_t Ms() const { return ms_; }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(coro::coroutine_handle<> show) const { return stage_->Suspend(*this, show); }
    void await_resume() const noexcept {}

  private:
    Stage* stage_;
    Kind kind_;
    std::int32_t ms_;
};

#pragma once

// A hook for watching the stage's timing: when the show loads, when a step starts, when every
// pump and sleep gives the show back (one that the show's end cuts short does not) and when the
// window first paints. The benchmark and the tests watch through it, and the page tells its
// performance timeline through it (marks that a page can read); the desktop program installs
// none, and its stage then only tests a null pointer.
class StageTrace {
  public:
    virtual ~StageTrace() = default;
    virtual void LoadReturned() = 0;
    virtual void TickStarted() = 0;
    // `waitedForAnEvent`: the pump had nothing new to show and waited for an event.
    virtual void PumpReturned(bool waitedForAnEvent) = 0;
    virtual void SleepReturned() = 0;
    virtual void FirstPainted() = 0;
};

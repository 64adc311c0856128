#pragma once

// A hook for watching the show on its stage: the moments the stage marks as they happen. The
// benchmark and the tests watch through it, the page tells its performance timeline through it
// (marks that a page can read), and the desktop program writes the marks to a file where it is
// asked to (app/marks_file.h); otherwise the stage only tests a null pointer.

// What happened. Each has a name, the same on every stage. The marks of the show's moments
// (tick, said, key, end) tell in their detail how many ms the show has given up so far to a
// machine that could not keep up (ShowClock): how much later than its timeline it is.
enum class StageMark {
    Load,   // Form_Load has returned
    Tick,   // a step starts
    Pump,   // a pump gives the show back; detail 1 when it had waited for an event
    Sleep,  // a sleep gives the show back (one that the show's end cuts short does not)
    Paint,  // the window is first painted
    Said,   // a typed line is complete (Announce)
    Key,    // a key reaches the show's key handler
    Cards,  // a pump has brought a change of the cards to the screen; detail: how many show
    End,    // the show is over: it came to its end, or its window was closed
};

constexpr const char* MarkName(StageMark mark) {
    switch (mark) {
        case StageMark::Load:
            return "load";
        case StageMark::Tick:
            return "tick";
        case StageMark::Pump:
            return "pump";
        case StageMark::Sleep:
            return "sleep";
        case StageMark::Paint:
            return "paint";
        case StageMark::Said:
            return "said";
        case StageMark::Key:
            return "key";
        case StageMark::Cards:
            return "cards";
        case StageMark::End:
            return "end";
    }
    return "";
}

class StageTrace {
  public:
    virtual ~StageTrace() = default;
    virtual void Mark(StageMark mark, int detail) = 0;
};

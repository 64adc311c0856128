#pragma once

// A stage for tests: records everything the show does and runs it in virtual time, over the
// stage core that every stage shares.
//
// Time is a virtual clock in ms, kept by the core's rules (ShowClock): pumps on the 5 ms grid,
// sleeps and held ticks. The run jumps from each moment the core asks to be woken at to the
// next, or to the next key press or the window's close; drawing takes no time, so the show's time
// is the clock's. Text is set in the show's face, as on the real stages. Key presses are queued at
// virtual times and typed at that time: the core delivers them at once between steps and at the
// next pump during one; a pump with nothing new to show waits for the next of them.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "stage/form_events.h"
#include "stage/placed_pane.h"
#include "stage/stage_core.h"

class RecordingStage;

// How the log writes a number: as short as it goes, "40", "137.919998".
std::string LoggedNumber(float value);

// Logs each move, show and hide.
class RecordingPane : public PlacedPane {
  public:
    RecordingPane(RecordingStage& stage, int slot) : PlacedPane(slot), stage_(stage) {}

  private:
    void Moved() override;
    void VisibilityChanged() override;

    RecordingStage& stage_;
};

class RecordingStage : public StageCore {
  public:
    // One Print: where, in which colour and size, what, when, and in which tick (0 for the
    // first tick, -1 during Form_Load).
    struct Draw {
        float x;
        float y;
        Color color;
        float fontSize;
        std::u16string text;
        std::int64_t time;
        int tick;
    };

    // A drawing in the platform's window colour with black text at 9 points.
    RecordingStage();

    // Runs Form_Load, then the ticks, until the show ends or `limitMs` of virtual time
    // have passed. Returns true when the show ended itself.
    bool Run(FormEvents& form, std::int64_t limitMs);
    // Plays `task` alone (OneTask) until the show ends or `limitMs` of virtual time have passed.
    // Returns true when it ended without a failure.
    bool Play(ShowTask task, std::int64_t limitMs = std::numeric_limits<std::int64_t>::max() - 1);
    // What the task that Play played logged, and how long it took.
    std::vector<std::string> TaskLog() const;
    std::int64_t TaskMs() const;

    // A key press reaching the window at virtual time `at` (now when not given).
    void PressKeyAt(std::int64_t at);
    void PressKey() { PressKeyAt(now); }
    // The viewer closes the window at virtual time `at`.
    void CloseAt(std::int64_t at) { closeAt_ = at; }

    // The draws of tick `tick` only.
    std::vector<Draw> DrawsOfTick(int tick) const;
    // The moments of one kind of mark.
    std::vector<std::int64_t> Marked(StageMark mark) const;

    // StageServices, recorded
    void SetWindowState(int state) override;
    void SetFontSize(float points) override;
    void Cls() override;
    void Print(const std::u16string& text) override;
    void SetInterval(std::int32_t ms) override;
    StageWait DoEvents() override;
    StageWait Sleep(std::int32_t ms) override;
    float Timer() override;
    void Randomize(float seed) override;
    float Rnd() override;
    StageWait End() override;

    // What a test looks at.
    std::int64_t now = 0;
    std::vector<Draw> draws;       // the text drawn since the last Cls or BackColor
    std::vector<Draw> allDraws;    // every Print of the run
    std::vector<std::string> log;  // every operation but colours and positions, in order
    std::vector<std::int64_t> tickStarts;
    // What the core marked (stage_trace.h), when.
    struct Marking {
        StageMark mark;
        int detail;
        std::int64_t time;
    };
    std::vector<Marking> marks;
    std::vector<RecordingPane> panes;  // Picture1(0) to Picture1(17)
    bool ended = false;
    std::string failure;  // what made the show stop, if it failed
    // Every line announced, with when and after how many draws of the run.
    struct Announcement {
        std::u16string line;
        std::int64_t time;
        std::size_t drawsBefore;
    };
    std::vector<Announcement> announced;

    // Called with every operation as it is logged, e.g. to press a key at a chosen moment.
    std::function<void(const std::string& operation)> observer;
    void Record(std::string operation);

    // What the runtime hands the show.
    float timeOfDay = 45296.5F;            // 12:34:56.5
    std::vector<float> randomDraws{0.5F};  // handed out in turn, the last one repeatedly
    std::vector<float> seeds;

  private:
    // Keeps the core's marks.
    class MarkWatch : public StageTrace {
      public:
        explicit MarkWatch(RecordingStage& stage) : stage_(stage) {}
        void Mark(StageMark mark, int detail) override {
            stage_.marks.push_back({mark, detail, stage_.now});
        }

      private:
        RecordingStage& stage_;
    };

    // StageCore, in virtual time
    ShowClock::Ms Now() const override { return ShowClock::Ms(now); }
    void WakeAt(std::optional<ShowClock::Ms> at) override { wakeAt_ = at; }
    void Erase() override { draws.clear(); }
    void Paint(const TextStroke& /*stroke*/) override {}
    void Say(const std::u16string& line) override;
    PlacedPane& Pane(int slot) override { return panes[static_cast<std::size_t>(slot)]; }
    void StepStarting() override;
    void ShowOver() override { over_ = true; }
    void SayWhatFailed(const std::string& what) override { failure = what; }

    // Goes from moment to moment until the show is over, waits for nothing, or the moment
    // would pass `limitMs`.
    void RunUntil(std::int64_t limitMs);

    MarkWatch markWatch_{*this};
    std::size_t taskLogStart_ = 0;
    std::size_t taskLogEnd_ = 0;
    std::optional<ShowClock::Ms> wakeAt_;
    std::optional<std::int64_t> closeAt_;
    bool over_ = false;
    std::vector<std::int64_t> pendingKeys_;
    std::size_t nextRandom_ = 0;
    int tick_ = -1;
};

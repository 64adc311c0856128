#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "show/form1.h"
#include "stage/qt/card_pane_widget.h"
#include "stage/qt/show_window.h"
#include "stage/stage_core.h"

// The show as a class sees it, for a video: played in virtual time on the desktop's own window
// and card panes, full screen at 1280 x 720 logical pixels, and taken as frames of that window,
// 60 a second, each showing the show exactly at its moment on the show's timeline (frame k at
// k/60 s after the load). The key wait is held for kKeyWaitHeldMs with its request on the
// screen, then a key ends it; after the end's hold the debrief of the same deal follows for
// kDebriefMs.
//
// Every frame is drawn by the window at the screen's device pixel ratio: with QT_SCALE_FACTOR
// at 1.5 (and the offscreen platform), each logical pixel is 1.5 pixels of a 1920 x 1080 frame.
class VideoStage : public StageCore {
  public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr std::int64_t kKeyWaitHeldMs = 5000;
    static constexpr std::int64_t kDebriefMs = 20000;
    // A show that has not ended by then never will: its key wait never ended, say.
    static constexpr std::int64_t kLongestShowMs = 10 * 60000;
    static constexpr QSize kLogicalSize{1280, 720};

    // What the QApplication needs, set before it is made: the offscreen platform at 150 %, and a
    // UTF-8 locale, which Qt asks for (in a C locale, it says so on stderr).
    static void PrepareApplication();

    // Deals arrangement `arrangement` (1 to 6). Needs a QApplication, prepared.
    explicit VideoStage(int arrangement);
    ~VideoStage() override;

    // Plays the show and its debrief, handing every frame to `frame` with its number; a frame
    // that shows what the one before it showed is the same image. Returns false, and Failure()
    // says why, if the show failed or `frame` refused one (by returning false).
    bool Record(const std::function<bool(const QImage& image, std::int64_t number)>& frame);
    const std::string& Failure() const { return failure_; }
    // The show's marks, each with its moment in ms after the load, as a test follows them.
    struct Marking {
        StageMark mark;
        int detail;
        std::int64_t at;
    };
    const std::vector<Marking>& Marks() const { return marks_; }

    // StageServices: a maximised window is the full screen it already is; the time of day is
    // noon, so that the deal depends on nothing but the arrangement asked for.
    void SetWindowState(int /*state*/) override {}
    float Timer() override { return 12 * 3600; }
    float Rnd() override { return draw_; }

  private:
    class Watch;

    // StageCore, in virtual time
    ShowClock::Ms Now() const override { return ShowClock::Ms(now_); }
    void WakeAt(std::optional<ShowClock::Ms> at) override { wakeAt_ = at; }
    void Erase() override;
    void Paint(const TextStroke& stroke) override;
    PlacedPane& Pane(int slot) override { return *panes_[static_cast<std::size_t>(slot)]; }
    void ShowOver() override { over_ = true; }
    void SayWhatFailed(const std::string& what) override { failure_ = what; }

    // Handles every moment of the show up to `until`, in turn.
    void PlayUntil(double until);
    void Note(StageMark mark, int detail);
    const QImage& Frame();

    float draw_;
    Form1 form_{*this};
    ShowWindow window_;
    std::vector<std::unique_ptr<CardPaneWidget>> panes_;
    std::unique_ptr<Watch> watch_;
    std::vector<Marking> marks_;
    double now_ = 0;
    std::optional<ShowClock::Ms> wakeAt_;
    std::optional<double> keyAt_;
    bool keyAsked_ = false;
    std::optional<double> endAt_;
    bool over_ = false;
    // Whether the window's drawing has changed since the last frame; the cards' places are
    // compared instead, as each pump counts them.
    bool drawn_ = true;
    std::vector<QRect> cards_;
    QImage frame_;
    std::string failure_;
};

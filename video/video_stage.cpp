/*
 * Plays the show in virtual time and turns the offscreen window into frames. Record loads the form
 * and, frame by frame, works out each frame's moment in ms. It lets PlayUntil run every wake and
 * the held key press due by then, then hands the window's image to the callback. Marks reach Note
 * through Watch; Note keeps them and, on the first Cards mark with detail 0, sets a space key for
 * kKeyWaitHeldMs later. Once ShowOver is called, PlayUntil fixes the end's moment and draws the
 * debrief, which Record films for kDebriefMs more. Frame grabs the window again only after
 * drawing, or when a card pane moved or was hidden.
 */
#include "video/video_stage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "show/deal.h"
#include "show/debrief.h"
#include "stage/qt/utf8_locale.h"
#include "stage/window_grey.h"

namespace {

// No desktop theme gives the window its colour before the show draws: it takes the page's.
TextDrawing BlankDrawing() {
    const TextDrawing desktop = ShowWindow::BlankDrawing();
    // Only the back colour is replaced; the text colour and font size stay those of the window's
    // own blank drawing.
    return {RGB(kWindowGrey, kWindowGrey, kWindowGrey), desktop.ForeColor(), desktop.FontSize()};
}

}  // namespace

// Keeps the show's marks, and holds the key wait: the first row leaving the screen is the
// wait's beginning.
class VideoStage::Watch : public StageTrace {
  public:
    explicit Watch(VideoStage& stage) : stage_(stage) {}
    void Mark(StageMark mark, int detail) override { stage_.Note(mark, detail); }

  private:
    VideoStage& stage_;
};

void VideoStage::PrepareApplication() {
    UseUtf8Locale();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1.5");
}

VideoStage::VideoStage(int arrangement)
    : StageCore(BlankDrawing()),
      draw_(DrawChoosing(arrangement)),
      window_(Drawing()),
      watch_(std::make_unique<Watch>(*this)) {
    // One pane per slot, each made with window_ as its parent.
    panes_.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        panes_.push_back(std::make_unique<CardPaneWidget>(slot, window_));
    }
    // Sized in logical pixels; at the 1.5 scale factor a grab is 1920 x 1080.
    window_.resize(kLogicalSize);
    // The trace is set only once watch_ exists, since every mark goes through it to Note.
    SetTrace(watch_.get());
}

// The panes are the window's children; they go before it.
VideoStage::~VideoStage() = default;

bool VideoStage::Record(const std::function<bool(const QImage&, std::int64_t)>& frame) {
    Load(form_);
    for (std::int64_t number = 0;; ++number) {
        // The multiplication comes before the division, so frame 3 is at 3000 / 60 = 50 ms and
        // frame 60 is at exactly 1000 ms.
        const double at = static_cast<double>(number) * 1000 / kFramesPerSecond;
        PlayUntil(at);
        // A failure reported while playing this stretch stops the recording before its frame is
        // handed on.
        if (!failure_.empty()) {
            return false;
        }
        // With the end at 30000 ms, the last frame handed on is the one just before 50000 ms.
        if (endAt_ && at >= *endAt_ + kDebriefMs) {
            return true;
        }
        if (!endAt_ && at > kLongestShowMs) {
            failure_ = "the show did not end within " + std::to_string(kLongestShowMs / 60000) +
                       " minutes";
            return false;
        }
        // A refusal leaves failure_ empty, so main reports the encoder's error instead.
        if (!frame(Frame(), number)) {
            return false;
        }
    }
}

void VideoStage::PlayUntil(double until) {
    while (!over_) {
        std::optional<double> next;
        if (wakeAt_) {
            next = wakeAt_->count();
        }
        // The key and the wake are handled in moment order; on a tie the key goes first.
        if (keyAt_ && (!next || *keyAt_ <= *next)) {
            next = keyAt_;
        }
        if (!next || *next > until) {
            return;
        }
        // now_ never goes back: a wake asked for an earlier moment runs at the present one.
        now_ = std::max(now_, *next);  // a moment that has passed is now
        if (keyAt_ && *keyAt_ <= now_) {
            // Cleared before KeyTyped, so the key is typed exactly once.
            keyAt_.reset();
            KeyTyped(u' ', Now());
        } else {
            Wake();
        }
    }
    // Runs only the first time the loop finds the show over; a failed show gets no debrief.
    if (!endAt_ && failure_.empty()) {
        endAt_ = now_;
        DrawDebrief(*this, form_.CardOrder);
    }
}

void VideoStage::Note(StageMark mark, int detail) {
    // Pumps and sleeps are not kept in marks_.
    if (mark == StageMark::Pump || mark == StageMark::Sleep) {
        return;
    }
    marks_.push_back({mark, detail, static_cast<std::int64_t>(std::llround(now_))});
    // keyAsked_ makes sure the key wait is held only once.
    const bool waitBegins = mark == StageMark::Cards && detail == 0 && !keyAsked_;
    if (waitBegins) {
        keyAsked_ = true;
        keyAt_ = now_ + kKeyWaitHeldMs;
    }
}

void VideoStage::Erase() {
    window_.Erase();
    drawn_ = true;
}

void VideoStage::Paint(const TextStroke& stroke) {
    window_.Draw(stroke);
    drawn_ = true;
}

const QImage& VideoStage::Frame() {
    std::vector<QRect> cards(panes_.size());
    // A hidden pane counts as an empty rectangle, so hiding or showing a card changes the list
    // just as moving it does.
    std::transform(panes_.begin(), panes_.end(), cards.begin(),
                   [](const auto& pane) { return pane->isHidden() ? QRect() : pane->geometry(); });
    // When nothing changed, the same frame_ is returned, which the header promises for repeated
    // frames.
    if (drawn_ || cards != cards_) {
        frame_ = window_.grab().toImage().convertToFormat(QImage::Format_RGB32);
        cards_ = cards;
        drawn_ = false;
    }
    return frame_;
}

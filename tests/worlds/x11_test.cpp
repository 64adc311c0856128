// The show on an X11 desktop, an X server with a window manager (Xvfb and openbox) of 1280 x 800,
// played once. Besides what every desktop shows: the mouse pointer hides over the window while
// the mouse stands still; and what the window manager and other programs do to the window does
// not spoil what it shows. It is minimised and restored, covered by another window and uncovered,
// and shrunk and maximised again, each with only a line on it (in the key wait) and with a row
// of cards (in the rows' pauses); afterwards it shows exactly what it showed before.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QThread>

#include <functional>

#include "desktop_run.h"
#include "frames.h"
#include "stage/fit_rule.h"
#include "this_run.h"
#include "x_session.h"

namespace {

// The mouse moves once over the window, a while after the program started, in step 1's pause.
constexpr double kPointerMoves = 4500;
// The pointer hides 2000 ms after the mouse stood still, and comes back when it moves.
constexpr double kPointerHidesAfter = 2000;
constexpr double kPointerAnswersWithin = 500;
// Repainting after a window manager's change takes a pump or two; a few frames are given.
constexpr unsigned long kSettleMs = 150;

// The ms from `since` until `seen` holds, looked at every 20 ms until `until`; -1 if it never
// did.
double MsUntil(const ShowProgram& show, double since, double until,
               const std::function<bool()>& seen) {
    return PollUntil(static_cast<int>(until - show.Now()), seen) ? show.Now() - since : -1;
}

// The mouse stood still over the window since the program started; it moves once, a little,
// and then stands still again.
QString WatchThePointer(XSession& x, const ShowProgram& show, ShowRecord& record) {
    show.WaitUntil(kPointerMoves - 200);
    const std::optional<bool> blankBefore = x.PointerIsBlank();
    if (!blankBefore) {
        return "XFIXES did not tell the pointer's image";
    }
    record.facts["pointerBlankBeforeMove"] = *blankBefore;
    show.WaitUntil(kPointerMoves);
    const QPoint to = show.Client().center() + QPoint(20, 20);
    const double moved = show.Now();
    x.Xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    record.facts["pointerBackAfter"] = MsUntil(show, moved, moved + 2 * kPointerAnswersWithin,
                                               [&] { return x.PointerIsBlank() == false; });
    record.facts["pointerHiddenAfter"] =
        MsUntil(show, moved, moved + kPointerHidesAfter + 2 * kPointerAnswersWithin,
                [&] { return x.PointerIsBlank() == true; });
    return {};
}

// --- the window disturbed ------------------------------------------------------------------------

// Something the window manager or another program does to the window, with its undoing; it
// keeps what the screen shows meanwhile as the frame "NAME during" (shrunk: "NAME shrunk", with
// its area as a fact).
using Disturbance = std::function<QString(XSession&, ShowProgram&, ShowRecord&, const QString&)>;

QString Minimise(XSession& x, ShowProgram& show, ShowRecord& record, const QString& name) {
    bool ok = false;
    x.Xdotool({"windowminimize", "--sync", show.Window()}, &ok);
    if (!ok) {
        return "the window manager did not minimise the window";
    }
    QThread::msleep(kSettleMs);  // the window is unmapped by now, its frame a moment later
    record.frames[name + " during"] = show.Capture();
    x.Xdotool({"windowactivate", "--sync", show.Window()}, &ok);
    return ok ? QString() : "the window manager did not restore the window";
}

QString Cover(XSession& x, ShowProgram& show, ShowRecord& record, const QString& name) {
    QProcess* cover = x.Launch(
        "xmessage", {"-title", "Cover", "-geometry", "640x360+200+60", "A window over the show"});
    if (cover == nullptr || x.WaitForWindow("Cover", 5000).isEmpty()) {
        return "the covering window did not appear: " + x.Error();
    }
    QThread::msleep(kSettleMs);
    record.frames[name + " during"] = show.Capture();
    cover->terminate();
    cover->waitForFinished(3000);
    return {};
}

// A double click on the title bar toggles maximisation in openbox; true once the window is in
// the state wanted.
bool ToggleMaximised(XSession& x, const QString& window, const QRect& client, bool wanted) {
    const QPoint title(client.center().x(), client.top() - 9);
    x.Xdotool({"mousemove", QString::number(title.x()), QString::number(title.y()), "click",
               "--repeat", "2", "--delay", "60", "1"});
    return PollUntil(3000, [&] { return x.IsMaximised(window) == wanted; });
}

QString Shrink(XSession& x, ShowProgram& show, ShowRecord& record, const QString& name) {
    if (!ToggleMaximised(x, show.Window(), show.Client(), false)) {
        return "the window manager did not restore the window to its normal size";
    }
    bool ok = false;
    x.Xdotool({"windowsize", "--sync", show.Window(), "600", "400"}, &ok);
    const QRect small = x.WindowGeometry(show.Window());
    if (!ok || small.size() != QSize(600, 400)) {
        return "the window manager did not make the window 600 x 400";
    }
    QThread::msleep(kSettleMs);
    record.frames[name + " shrunk"] = show.Capture(small);
    if (!ToggleMaximised(x, show.Window(), small, true)) {
        return "the window manager did not maximise the window again";
    }
    return {};
}

// Disturbs the window, which shows the frame `before` took, and keeps the frame "NAME after"
// once the window is back in its place and shows that again, or has not for a second.
QString Disturb(XSession& x, ShowProgram& show, ShowRecord& record, const Disturbance& disturb,
                const QString& name, const QString& before) {
    record.frames[name + " before"] = record.FrameOf(before);
    if (const QString failure = disturb(x, show, record, name); !failure.isEmpty()) {
        return failure + " (" + name + ")";
    }
    PollUntil(1000, [&] { return x.WindowGeometry(show.Window()) == show.Client(); });
    Frame after;
    PollUntil(1000, [&] {
        QThread::msleep(kSettleMs);
        after = show.Capture();
        return DifferingPixels(record.FrameOf(before).image, after.image) == 0;
    });
    record.frames[name + " after"] = after;
    const QRect area = x.WindowGeometry(show.Window());
    record.facts[name + " area"] = QJsonArray{area.x(), area.y(), area.width(), area.height()};
    return {};
}

ShowRecord PlayOnX11() {
    XSession x;
    const auto disturbing = [&x](const std::vector<std::pair<QString, Disturbance>>& disturbances,
                                 const QString& before) -> Doing {
        return [&x, disturbances, before](ShowProgram& show, ShowRecord& record) {
            for (const auto& [name, disturbance] : disturbances) {
                if (QString failure = Disturb(x, show, record, disturbance, name, before);
                    !failure.isEmpty()) {
                    return failure;
                }
            }
            return QString();
        };
    };
    const Doing inTheKeyWait =
        disturbing({{"minimised line", Minimise}, {"covered line", Cover}, {"shrunk line", Shrink}},
                   kLastFrameOfTheKeyWait);
    return PlayOnDesktop(
        x,
        {{kBeforeFirstTick, [&x](const ShowProgram& show,
                                 ShowRecord& record) { return WatchThePointer(x, show, record); }},
         {"first row shown", disturbing({{"minimised row", Minimise}}, "first row shown")},
         {kInTheKeyWait,
          [&x, inTheKeyWait](ShowProgram& show, ShowRecord& record) {
              const QString failure = ToggleFullScreen(x, show, record);
              return failure.isEmpty() ? inTheKeyWait(show, record) : failure;
          }},
         {"second row shown",
          disturbing({{"covered row", Cover}, {"shrunk row", Shrink}}, "second row shown")}});
}

class OnX11 : public OnThisRun {
  protected:
    // Before, the frame shows what it showed; the disturbance changed what the screen showed;
    // afterwards the window is where it was and shows exactly what it showed before, in time
    // for the show's next change.
    void ExpectRestored(const QString& name, double nextChange) {
        SCOPED_TRACE(name.toStdString());
        const Frame& before = run.FrameOf(name + " before");
        const Frame& after = run.FrameOf(name + " after");
        ASSERT_FALSE(before.image.isNull());
        ASSERT_FALSE(after.image.isNull());
        EXPECT_LT(after.at, nextChange) << "restored after the show went on";
        if (const Frame& during = run.FrameOf(name + " during"); !during.image.isNull()) {
            EXPECT_GT(DifferingPixels(before.image, during.image), 1000)
                << "the disturbance did not show";
        }
        EXPECT_EQ(run.Area(name + " area"), run.Area("client"));
        EXPECT_EQ(DifferingPixels(before.image, after.image), 0)
            << "pixels changed: " << Kept(before.image, name + " before") << " and "
            << Kept(after.image, name + " after");
    }
};

// Over the show the pointer keeps out of the way, as in a slide show: it hides once the mouse
// stands still and comes back as soon as it moves.
TEST_F(OnX11, ThePointerHidesWhileTheMouseStandsStill) {
    EXPECT_TRUE(run.facts["pointerBlankBeforeMove"].toBool())
        << "still visible after the mouse stood still";
    const double back = run.facts["pointerBackAfter"].toDouble(-1);
    const double hidden = run.facts["pointerHiddenAfter"].toDouble(-1);
    ASSERT_GE(back, 0) << "the pointer did not come back when the mouse moved";
    EXPECT_LT(back, kPointerAnswersWithin);
    ASSERT_GE(hidden, 0) << "the pointer did not hide again";
    EXPECT_GE(hidden, kPointerHidesAfter - 50);
    EXPECT_LT(hidden, kPointerHidesAfter + kPointerAnswersWithin);
}

TEST_F(OnX11, MinimisedAndRestoredTheWindowShowsItsLineAndCardsAsBefore) {
    ExpectRestored("minimised row", MarkOf(run, "tick", 11));
    ExpectRestored("minimised line", run.facts["keyAt"].toDouble());
}

TEST_F(OnX11, CoveredAndUncoveredTheWindowShowsItsLineAndCardsAsBefore) {
    ExpectRestored("covered row", MarkOf(run, "tick", 15));
    ExpectRestored("covered line", run.facts["keyAt"].toDouble());
}

// While small, the window shows all it showed, scaled down alike to fit from its top-left
// corner: whatever is lit stands where it stood, at the smaller scale.
TEST_F(OnX11, ShrunkAndMaximisedAgainTheWindowShowsItsLineAndCardsScaledAndThenAsBefore) {
    ExpectRestored("shrunk row", MarkOf(run, "tick", 15));
    ExpectRestored("shrunk line", run.facts["keyAt"].toDouble());
    for (const QString name : {"shrunk row", "shrunk line"}) {
        SCOPED_TRACE(name.toStdString());
        const QImage& shrunk = run.FrameOf(name + " shrunk").image;
        const QImage& before = run.FrameOf(name + " before").image;
        ASSERT_FALSE(shrunk.isNull());
        const double scale = ScaleOf(shrunk);
        ASSERT_LT(scale, 1);
        const QRect lit = LitBox(before);
        const QRect wanted(
            QPoint(static_cast<int>(lit.left() * scale), static_cast<int>(lit.top() * scale)),
            QPoint(static_cast<int>(lit.right() * scale), static_cast<int>(lit.bottom() * scale)));
        const QRect seen = LitBox(shrunk);
        const std::string kept = Kept(before, name + " before") + " and " + Kept(shrunk, name);
        EXPECT_NEAR(seen.left(), wanted.left(), 2) << kept;
        EXPECT_NEAR(seen.top(), wanted.top(), 2) << kept;
        EXPECT_NEAR(seen.right(), wanted.right(), 2) << kept;
        EXPECT_NEAR(seen.bottom(), wanted.bottom(), 2) << kept;
    }
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayOnX11();
    return run;
}

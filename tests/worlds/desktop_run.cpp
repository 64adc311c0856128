/*
 * Plays the built program once on a display session and gathers a ShowRecord: a first frame and
 * the window's facts, then each frame of kShowFrames at its moment, the key wait's processor
 * share, the key press and the program's end. Worlds hook in through a map from frame names to
 * doings. Each doing runs right after its frame is taken, may add frames and facts, and ends the
 * run as failed by returning a non-empty string. ToggleFullScreen is one such doing for the key
 * wait.
 */
#include "desktop_run.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <unistd.h>

#include <optional>

namespace {

// The key wait's processor time is read over this span, once its frames are taken.
constexpr double kIdleSpanMs = 2000;

// Gives an area as [x, y, width, height], the form every area fact in the record takes.
QJsonArray AreaOf(const QRect& area) {
    return {area.x(), area.y(), area.width(), area.height()};
}

// Processor time the process has used so far, in seconds (user and system, all threads).
std::optional<double> CpuSeconds(qint64 pid) {
    // Reads the process's stat line on Linux; a stat file that is missing or cannot be opened
    // gives nullopt.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold spaces; the fields after it start
    // with the state (field 3); utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Index 0 is field 3, so utime (field 14) is index 11 and stime (field 15) is index 12, which
    // must exist.
    if (fields.size() < 13) {
        return std::nullopt;
    }
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    // Clock ticks are turned into seconds; e.g. 180 + 70 ticks at 100 ticks per second give 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core the program took over the span from now.
double CpuShareOver(ShowProgram& show, double spanMs) {
    const std::optional<double> before = CpuSeconds(show.Process().processId());
    QElapsedTimer span;
    // The share divides by the time measured, not the span asked for, so a long sleep does not
    // inflate it; e.g. 0.3 s of processor time over 2000 ms gives 0.15.
    span.start();
    QThread::usleep(static_cast<unsigned long>(spanMs * 1000));
    const std::optional<double> after = CpuSeconds(show.Process().processId());
    if (!before || !after) {
        // -1 marks a measure that could not be read, a value no real share can take.
        return -1;
    }
    return (*after - *before) / (static_cast<double>(span.elapsed()) / 1000.0);
}

}  // namespace

ShowRecord PlayOnDesktop(DisplaySession& display, const std::map<QString, Doing>& doings,
                         const QStringList& environment) {
    ShowProgram show(display, {}, environment);
    if (!show.Open()) {
        return Failed(show.Failure());
    }
    ShowRecord record;
    // A name with no doing yields an empty string, which counts as success.
    const auto doing = [&](const QString& when) {
        const auto found = doings.find(when);
        return found == doings.end() ? QString() : found->second(show, record);
    };
    // The first frame and the window facts are taken before any doing runs, so every doing finds
    // them in the record.
    record.frames[kBeforeFirstTick] = show.Capture();
    record.facts["title"] = display.WindowTitle(show.Window());
    record.facts["maximised"] = display.IsMaximised(show.Window());
    record.facts["client"] = AreaOf(show.Client());
    record.facts["screen"] = AreaOf(QRect(QPoint(0, 0), display.ScreenSize()));
    if (const QString failure = doing(kBeforeFirstTick); !failure.isEmpty()) {
        return Failed(failure);
    }
    // Each frame is captured before its doing runs, so a doing that changes the window does not
    // alter that frame.
    for (const auto& [name, moment] : kShowFrames) {
        if (!show.WaitUntil(moment)) {
            return Failed(show.Failure());
        }
        record.frames[name] = show.Capture();
        if (const QString failure = doing(name); !failure.isEmpty()) {
            return Failed(failure);
        }
        if (QString(name) == kLastFrameOfTheKeyWait) {
            // The share is measured before the in-the-key-wait doing, so work such as toggling
            // full screen falls outside the two-second span.
            record.facts["keyWaitCpuShare"] = CpuShareOver(show, kIdleSpanMs);
            if (const QString failure = doing(kInTheKeyWait); !failure.isEmpty()) {
                return Failed(failure);
            }
            show.WaitUntil(*show.MomentOf(kKeyPress));
            // keyAt is the moment PressKey reports, taken once the key's moment has come.
            record.facts["keyAt"] = show.PressKey();
        }
    }
    // Waits up to 15 s for the end; the marks are read only afterwards, and the end's fields are
    // recorded whether the program ended or not.
    const ProgramEnd end = show.WaitForEnd(15000);
    record.marks = show.Marks();
    record.facts["ended"] = end.ended;
    record.facts["crashed"] = end.crashed;
    record.facts["status"] = end.status;
    record.facts["stdout"] = QString::fromLocal8Bit(end.out);
    record.facts["stderr"] = QString::fromLocal8Bit(end.err);
    record.facts["exitAt"] = end.at;
    return record;
}

// Returns an empty string whatever the desktop did; the facts it notes carry the outcome to the
// checks.
QString ToggleFullScreen(DisplaySession& display, ShowProgram& show, ShowRecord& record) {
    const QString window = show.Window();
    const QRect screen(QPoint(0, 0), display.ScreenSize());
    display.PressKey(window, "F11");
    // The poll's result is not checked: the facts below record the window's state after up to 2 s
    // either way.
    PollUntil(2000, [&] {
        return display.IsFullScreen(window) && display.WindowGeometry(window) == screen;
    });
    record.facts["wentFullScreen"] = display.IsFullScreen(window);
    record.facts["fullScreenClient"] = AreaOf(display.WindowGeometry(window));
    QThread::msleep(300);  // for the window to be drawn at its new size
    // Captures the whole screen rectangle, since the full-screen window now covers it.
    record.frames["key wait full screen"] = show.Capture(screen);
    display.PressKey(window, "F11");
    PollUntil(2000, [&] {
        // The window counts as back when its geometry equals the client area the program noted at
        // the start of the run.
        return !display.IsFullScreen(window) && display.WindowGeometry(window) == show.Client();
    });
    record.facts["maximisedAgain"] = display.IsMaximised(window) && !display.IsFullScreen(window);
    record.facts["clientAgain"] = AreaOf(display.WindowGeometry(window));
    // The checks compare this with keyAt, so both toggles must fall within the key wait.
    record.facts["backFromFullScreenAt"] = show.Now();
    return {};
}

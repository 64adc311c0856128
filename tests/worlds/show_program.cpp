/*
 * Runs one copy of the program under a DisplaySession and follows the marks it appends to a file
 * in the display's folder. Open must come first: it waits for the window, then for the window
 * manager to settle it maximised, then for the load mark, and it records the window id and client_
 * that PressKey and Capture use. Marks reads the file a piece at a time and fixes loadedAt_ from
 * the first mark, so Now, MomentOf and WaitUntil all count ms from load on the steady clock. Ended
 * and WaitForEnd collect how the program exited, along with any marks it wrote last.
 */
#include "show_program.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <atomic>
#include <chrono>

namespace {

constexpr int kPollMs = 10;

// Milliseconds on the steady clock, the clock the program marks by, so differences with mark times
// are meaningful.
double SteadyMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString NewMarksPath(const DisplaySession& display) {
    // Shared by every ShowProgram in the process, so each gets its own file: marks-1.txt,
    // marks-2.txt and so on.
    static std::atomic<int> programs{0};
    return QDir(display.Folder()).filePath(QString("marks-%1.txt").arg(++programs));
}

}  // namespace

// With wrapper {"strace", "-f"} the launch is strace -f followed by the program; with no wrapper
// it is the program itself. marksPath_ is declared before marksFile_ and process_, so it is
// already set when they use it.
ShowProgram::ShowProgram(DisplaySession& display, const QStringList& wrapper,
                         const QStringList& environment)
    : display_(display),
      marksPath_(NewMarksPath(display)),
      marksFile_(marksPath_),
      process_(display.Launch(
          wrapper.isEmpty() ? QString(QORVELIN_PROGRAM) : wrapper.front(),
          wrapper.isEmpty() ? QStringList() : wrapper.mid(1) + QStringList{QORVELIN_PROGRAM},
          environment + QStringList{"QORVELIN_MARKS=" + marksPath_}, QProcess::SeparateChannels)),
      wrapped_(!wrapper.isEmpty()) {}

bool ShowProgram::Open() {
    if (process_ == nullptr) {
        failure_ = display_.Error();
        return false;
    }
    // When a wrapper is used, the launched process is the wrapper, and the window need not carry
    // its pid; 0 lets any window with that title match.
    window_ = display_.WaitForWindow("Qorvelin", 30000, wrapped_ ? 0 : process_->processId());
    if (window_.isEmpty()) {
        failure_ = QString("no visible window titled Qorvelin within 30 s; the program said: %1")
                       .arg(QString::fromLocal8Bit(process_->readAllStandardError()));
        return false;
    }
    // The window may first show at its normal size, or without its title bar, and be laid out
    // a moment later: its place counts once it has held still for a while.
    constexpr int kStillForMs = 200;
    const QDeadlineTimer deadline(5000);
    QDeadlineTimer still(kStillForMs);
    bool maximised = false;
    // client_ starts empty, so the first read counts as a change. Each change restarts the 200 ms,
    // and the loop ends once the window is maximised and has stayed unchanged that long.
    while (!(maximised && still.hasExpired())) {
        if (deadline.hasExpired()) {
            failure_ = "the window was not maximised and laid out within 5 s";
            return false;
        }
        const QRect client = display_.WindowGeometry(window_);
        const bool nowMaximised = display_.IsMaximised(window_);
        if (client != client_ || nowMaximised != maximised) {
            client_ = client;
            maximised = nowMaximised;
            still.setRemainingTime(kStillForMs);
        }
        QThread::msleep(kPollMs);
    }
    if (client_.isEmpty()) {
        failure_ = "the window's geometry cannot be read";
        return false;
    }
    // The first mark must be load, because Marks fixes loadedAt_ from it.
    if (!PollUntil(10000, [this] { return !Marks().empty(); }) || marks_.front().name != "load") {
        failure_ = "the show marked no load in " + marksPath_;
        return false;
    }
    return true;
}

double ShowProgram::Now() const {
    return SteadyMs() - loadedAt_;
}

const std::vector<Mark>& ShowProgram::Marks() {
    if (!marksFile_.isOpen() && !marksFile_.open(QIODevice::ReadOnly)) {
        return marks_;
    }
    // An unfinished last line stays in unread_ until its newline arrives.
    unread_ += marksFile_.readAll();
    for (qsizetype end = unread_.indexOf('\n'); end >= 0; end = unread_.indexOf('\n')) {
        // A line reads "at name detail", and lines without exactly three fields are dropped. For
        // example, "5000.5 load 0" followed by "5300.5 tick 0" gives load at 0 and tick at 300.
        const QList<QByteArray> fields = unread_.left(end).split(' ');
        unread_.remove(0, end + 1);
        if (fields.size() != 3) {
            continue;
        }
        const double at = fields[0].toDouble();
        if (marks_.empty()) {
            loadedAt_ = at;
        }
        marks_.push_back({QString::fromLatin1(fields[1]), at - loadedAt_, fields[2].toInt()});
    }
    return marks_;
}

std::optional<double> ShowProgram::MomentOf(const Moment& moment, int timeoutMs) {
    std::optional<Mark> mark;
    PollUntil(timeoutMs, [&] {
        mark = NthMark(Marks(), moment.mark, moment.nth);
        // Stops early once the program has ended, since no more marks can come.
        return mark || process_->state() == QProcess::NotRunning;
    });
    // Step(3, 1800) with the fourth tick at 9000 gives 10800.
    return mark ? std::optional(mark->at + moment.after) : std::nullopt;
}

bool ShowProgram::WaitUntil(const Moment& moment, int timeoutMs) {
    const std::optional<double> at = MomentOf(moment, timeoutMs);
    if (!at) {
        const QString last =
            marks_.empty()
                ? QString("none")
                : QString("%1 at %2 ms").arg(marks_.back().name).arg(marks_.back().at, 0, 'f', 0);
        failure_ =
            QString("no %1 mark number %2 within %3 ms (the last mark: %4); %5")
                .arg(moment.mark)
                .arg(moment.nth + 1)
                .arg(timeoutMs)
                .arg(last, process_->state() == QProcess::NotRunning ? "the program had ended"
                                                                     : "the program ran on");
        return false;
    }
    WaitUntil(*at);
    return true;
}

void ShowProgram::WaitUntil(double at) const {
    // A moment already past returns at once.
    if (const double left = at - Now(); left > 0) {
        QThread::usleep(static_cast<unsigned long>(left * 1000));
    }
}

Frame ShowProgram::Capture(std::optional<QRect> area) {
    Frame frame;
    // The time is taken before the screenshot, not after it.
    frame.at = Now();
    const QImage screen = display_.Screenshot();
    frame.image = screen.isNull() ? screen : screen.copy(area.value_or(client_));
    return frame;
}

double ShowProgram::PressKey(const QString& key) {
    const int wentOutBefore = display_.PressKey(window_, key);
    // The display says how many ms before its return the key went out.
    return Now() - wentOutBefore;
}

ProgramEnd ShowProgram::WaitForEnd(int timeoutMs) {
    process_->waitForFinished(timeoutMs);
    return Ended();
}

ProgramEnd ShowProgram::Ended() {
    ProgramEnd end;
    end.ended = process_->state() == QProcess::NotRunning;
    end.crashed = end.ended && process_->exitStatus() == QProcess::CrashExit;
    end.status = end.ended ? process_->exitCode() : -1;
    end.out = process_->readAllStandardOutput();
    end.err = process_->readAllStandardError();
    end.at = Now();
    // Picks up marks written just before the exit as well.
    Marks();
    return end;
}

// The real program under faults from around it, each in a short run that ends at its fault: the
// window closed in a pause and while a line types, two copies at once, a trace of what it opens
// and connects to, the desktop's screen saver service asked without a portal, and its timers
// refused by the kernel.
//
// Each run plays on a private X display of its own (Xvfb and openbox) in a thread of its own; all
// of them start before the first test, and each test then waits for its run's record and judges it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/show_timeline.h"
#include "frames.h"
#include "show_program.h"
#include "x_session.h"

namespace {

// A close is handled at once, also in a pause: the program ends within 100 ms of it. The tests
// allow for a busy machine.
constexpr double kCloseWithin = 300;

// What a fault run left for its test: the ends of its programs and the moments of its faults, by
// name, in ms after its show's load, and what else it saw.
struct FaultRecord {
    QString failure;
    std::map<QString, ProgramEnd> ends;
    std::map<QString, double> moments;
    std::map<QString, std::vector<Mark>> marks;
    QImage box;
    QRect boxArea;
    QString display;
    QString trace;
    QString bus;
    QStringList busCalls;
};

FaultRecord FailedRun(const QString& why) {
    FaultRecord record;
    record.failure = why;
    return record;
}

// The runs start a second apart, so that their programs' opening zooms do not all load their
// faces at once.
std::unique_ptr<XSession> OpenDisplay() {
    static std::mutex starting;
    const std::lock_guard lock(starting);
    QThread::msleep(1000);
    return std::make_unique<XSession>();
}

// The program, closed `after` ms after its mark `moment`, as its title bar's close button closes
// it; how it ended.
FaultRecord RecordOneClose(const Moment& moment) {
    const auto x = OpenDisplay();
    ShowProgram show(*x);
    if (!show.Open() || !show.WaitUntil(moment)) {
        return FailedRun(show.Failure());
    }
    FaultRecord record;
    record.moments["closed"] = show.Now();
    x->CloseWindow(show.Window());
    record.ends["program"] = show.WaitForEnd(10000);
    return record;
}

double CloseToEnd(const FaultRecord& record) {
    return record.ends.at("program").at - record.moments.at("closed");
}

// A close that was not obeyed in time is tried once more, in a new run. A program that waits out
// its pause fails both tries; a loaded machine that stalls for a second now and then seldom does
// so twice at the same moment of two shows.
FaultRecord RecordClose(const Moment& moment) {
    FaultRecord first = RecordOneClose(moment);
    if (!first.failure.isEmpty() || !first.ends.at("program").ended ||
        CloseToEnd(first) <= kCloseWithin) {
        return first;
    }
    std::printf("Measured: the first try ended %.0f ms after its close; a second try\n",
                CloseToEnd(first));
    return RecordOneClose(moment);
}

// Two copies started together on one display: each plays its first steps on its own timeline,
// and then each is closed.
FaultRecord RecordTwoCopies() {
    const auto x = OpenDisplay();
    ShowProgram first(*x);
    ShowProgram second(*x);
    if (!first.Open() || !second.Open()) {
        return FailedRun("first copy: " + first.Failure() + "; second copy: " + second.Failure());
    }
    FaultRecord record;
    for (auto [name, show] : {std::pair{"first", &first}, std::pair{"second", &second}}) {
        if (!show->WaitUntil(Step(2, 300))) {
            return FailedRun(QString(name) + " copy: " + show->Failure());
        }
        record.marks[name] = show->Marks();
        x->CloseWindow(show->Window());
        record.ends[name] = show->WaitForEnd(10000);
    }
    return record;
}

// The stand-in for the desktop's screen-saver inhibition, serving `services` (--portal,
// --screensaver) on a session bus of the display's own, on which nothing is activated. It says
// "ready", then a line for each call it answers.
class StandIn {
  public:
    StandIn(XSession& x, const QStringList& services) : socket_(x.Folder() + "/bus") {
        QProcess* bus = x.Launch(
            "dbus-daemon",
            {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + socket_}, {},
            QProcess::SeparateChannels);
        if (bus != nullptr && bus->waitForReadyRead(10000)) {
            address_ = QString::fromLocal8Bit(bus->readLine()).trimmed();
            process_ =
                x.Launch(QORVELIN_INHIBIT_STAND_IN, services,
                         {"DBUS_SESSION_BUS_ADDRESS=" + address_}, QProcess::SeparateChannels);
        }
    }

    bool IsUp() { return process_ != nullptr && WaitFor("ready", 10000); }
    const QString& Address() const { return address_; }
    const QString& Socket() const { return socket_; }

    // Whether it has said a line that begins with `start`, waiting up to `ms`.
    bool WaitFor(const QString& start, int ms) {
        return PollUntil(ms, [&] {
            const QStringList& said = Said();
            return std::any_of(said.begin(), said.end(),
                               [&](const QString& line) { return line.startsWith(start); });
        });
    }
    // What it has been asked, the "ready" left out.
    QStringList Calls() {
        process_->waitForReadyRead(200);
        return Said().mid(1);
    }

  private:
    const QStringList& Said() {
        process_->waitForReadyRead(0);
        while (process_->canReadLine()) {
            said_ << QString::fromUtf8(process_->readLine()).trimmed();
        }
        return said_;
    }

    QString socket_;
    QString address_;
    QProcess* process_ = nullptr;
    QStringList said_;
};

// The program, started through `wrapper` with a private session bus whose stand-in serves
// `services`; closed once it has asked to keep the screen awake and the answer had a moment to
// reach it.
FaultRecord RecordWithBus(const QStringList& services, const QStringList& wrapper = {}) {
    const auto x = OpenDisplay();
    StandIn standIn(*x, services);
    if (!standIn.IsUp()) {
        return FailedRun("the stand-in did not come up on a bus of its own: " + x->Error());
    }
    ShowProgram show(*x, wrapper, {"DBUS_SESSION_BUS_ADDRESS=" + standIn.Address()});
    if (!show.Open()) {
        return FailedRun(show.Failure());
    }
    FaultRecord record;
    record.display = x->Display();
    record.bus = standIn.Socket();
    if (!standIn.WaitFor(services.contains("--portal") ? "portal Inhibit" : "screensaver Inhibit",
                         15000)) {
        record.failure = "the program asked nothing of the stand-in within 15 s";
    }
    QThread::msleep(1000);
    record.moments["closed"] = show.Now();
    x->CloseWindow(show.Window());
    record.ends["program"] = show.WaitForEnd(20000);
    record.busCalls = standIn.Calls();
    return record;
}

// The program traced for its network calls and opened files, with a portal on its bus; strace
// writes each thread's calls to a file of its own, whole.
FaultRecord RecordTrace() {
    QTemporaryDir folder;
    FaultRecord record = RecordWithBus(
        {"--portal"},
        {"strace", "-ff", "-qq", "-e", "trace=network,openat", "-o", folder.filePath("trace")});
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        if (QFile file(folder.filePath(name)); file.open(QIODevice::ReadOnly)) {
            record.trace += QString::fromLocal8Bit(file.readAll());
        }
    }
    if (record.failure.isEmpty() && record.trace.isEmpty()) {
        return FailedRun("strace left no log");
    }
    return record;
}

// The program with its kernel timers refused from the `fault` on (timer_fault.cpp): the message
// box that says why, looked at once it has waited a second for its reader and then answered with
// Return, and how the program ends.
FaultRecord RecordTimerFault(const QString& fault) {
    const auto x = OpenDisplay();
    ShowProgram show(*x, {}, {"LD_PRELOAD=" QORVELIN_TIMER_FAULT, "QORVELIN_TIMER_FAULT=" + fault});
    if (!show.Open()) {
        return FailedRun(show.Failure());
    }
    FaultRecord record;
    const QString pid = QString::number(show.Process().processId());
    QString box;
    PollUntil(20000, [&] {
        const QString windows =
            x->Xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Qorvelin$"});
        for (const QString& window : windows.split('\n', Qt::SkipEmptyParts)) {
            box = window != show.Window() ? window : box;
        }
        return !box.isEmpty() || show.Process().state() == QProcess::NotRunning;
    });
    if (box.isEmpty()) {
        record.ends["program"] = show.Ended();
        record.failure = "no message box came";
        return record;
    }
    if (show.Process().waitForFinished(1000)) {
        record.ends["program"] = show.Ended();
        record.failure = "the program ended without waiting for its message box to be read";
        return record;
    }
    record.boxArea = x->WindowGeometry(box);
    record.box = show.Capture(record.boxArea).image;
    x->Xdotool({"windowactivate", "--sync", box});
    record.moments["answered"] = show.Now();
    x->Xdotool({"key", "Return"});
    record.ends["program"] = show.WaitForEnd(10000);
    return record;
}

// --- running them all at once ------------------------------------------------------------------

struct Run {
    std::function<FaultRecord()> record;
    std::shared_future<FaultRecord> result;
};

// The runs by name; they start one after another as their displays come up.
std::map<std::string, Run>& Runs() {
    static std::map<std::string, Run> runs{
        {"two copies", {RecordTwoCopies, {}}},
        {"trace", {RecordTrace, {}}},
        {"screen saver", {[] { return RecordWithBus({"--screensaver"}); }, {}}},
        // The zoom ends 1275 ms after the first tick, and the pause after it lasts 1000 ms.
        {"close in a pause", {[] { return RecordClose(Step(0, 1275 + 500)); }, {}}},
        // Step 1 types its line for 800 ms.
        {"close while typing", {[] { return RecordClose(Step(1, 300)); }, {}}},
        // A pump's timer, some 1.5 s into the opening zoom.
        {"timer not armed", {[] { return RecordTimerFault("arm:300"); }, {}}},
        {"timer not read", {[] { return RecordTimerFault("read:300"); }, {}}},
    };
    return runs;
}

const FaultRecord& Record(const char* name) {
    return Runs().at(name).result.get();
}

class RunsInBackground : public testing::Environment {
  public:
    void SetUp() override {
        for (auto& [name, run] : Runs()) {
            run.result = std::async(std::launch::async, run.record).share();
        }
    }
    void TearDown() override {
        for (auto& [name, run] : Runs()) {
            run.result.wait();
        }
    }
};

// --- judging -----------------------------------------------------------------------------------

// Ended by itself, normally, with status 0 and not a word on either stream.
void ExpectQuietEnd(const ProgramEnd& end) {
    ASSERT_TRUE(end.ended) << "still running";
    EXPECT_FALSE(end.crashed) << "ended by a signal";
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.out.toStdString(), "") << "on stdout";
    EXPECT_EQ(end.err.toStdString(), "") << "on stderr";
}

// A pause holds the show, not the window, and so does a line as it types: a close is obeyed at
// once, and quietly. (None of these runs has a session bus: without one the program says nothing
// either.)
TEST(CloseTheWindow, InAPauseOrWhileALineTypesEndsTheProgramAtOnceAndQuietly) {
    for (const char* run : {"close in a pause", "close while typing"}) {
        SCOPED_TRACE(run);
        const FaultRecord& record = Record(run);
        ASSERT_EQ(record.failure.toStdString(), "");
        ExpectQuietEnd(record.ends.at("program"));
        std::printf("Measured: %s: the program ended %.0f ms after the close\n", run,
                    CloseToEnd(record));
        EXPECT_LE(CloseToEnd(record), kCloseWithin) << "ms from the close to the end";
    }
}

// Each copy plays its own show: its first steps come on its own timeline, whatever the other does.
TEST(TwoCopies, StartedAtOnceEachPlaysItsOwnShowAndEndsQuietlyWhenClosed) {
    const FaultRecord& record = Record("two copies");
    ASSERT_EQ(record.failure.toStdString(), "");
    for (const char* copy : {"first", "second"}) {
        SCOPED_TRACE(copy);
        std::vector<double> ticks;
        for (const Mark& mark : record.marks.at(copy)) {
            if (mark.name == "tick") {
                ticks.push_back(mark.at);
            }
        }
        ASSERT_GE(ticks.size(), 3U);
        for (std::size_t step = 0; step < 3; ++step) {
            EXPECT_GT(ticks[step] - static_cast<double>(kStepOnsetsMs[step]), -kEarly) << step;
            EXPECT_LT(ticks[step] - static_cast<double>(kStepOnsetsMs[step]), kLate) << step;
        }
        ExpectQuietEnd(record.ends.at(copy));
    }
}

// The calls of the trace, each thread's from the file strace wrote for it, as name and text.
struct TracedCall {
    QString name;
    QString text;
};

std::vector<TracedCall> TracedCalls(const QString& trace) {
    std::vector<TracedCall> calls;
    for (const QString& text : trace.split('\n', Qt::SkipEmptyParts)) {
        if (!text.startsWith("+++") && !text.startsWith("---")) {
            calls.push_back({text.section('(', 0, 0), text});
        }
    }
    return calls;
}

TEST(Trace, ConnectsToNothingButTheXServerAndTheSessionBus) {
    const FaultRecord& record = Record("trace");
    ASSERT_EQ(record.failure.toStdString(), "");
    ExpectQuietEnd(record.ends.at("program"));
    const QString server = "\"/tmp/.X11-unix/X" + record.display.mid(1) + "\"";
    const QString bus = "\"" + record.bus + "\"";
    int toServer = 0;
    int toBus = 0;
    for (const TracedCall& call : TracedCalls(record.trace)) {
        const std::string text = call.text.toStdString();
        EXPECT_FALSE(call.text.contains("AF_INET")) << text;
        if (call.name == "socket") {
            EXPECT_TRUE(call.text.startsWith("socket(AF_UNIX,")) << text;
        }
        if (call.name == "connect") {
            toServer += call.text.contains(server) ? 1 : 0;
            toBus += call.text.contains(bus) ? 1 : 0;
            EXPECT_TRUE(call.text.contains(server) || call.text.contains(bus)) << text;
        }
    }
    EXPECT_GE(toServer, 1) << "not even to the X server: was the trace taken?";
    EXPECT_GE(toBus, 1) << "not to the session bus";
}

// The program reads and writes no file of its own: it opens nothing of the project's and no
// image (its assets are compiled in), and writes nothing but where a test asked for its marks.
TEST(Trace, OpensNoFileOfTheProjectAndNoImage) {
    const FaultRecord& record = Record("trace");
    ASSERT_EQ(record.failure.toStdString(), "");
    static const QRegularExpression path(R"(^openat\([^"]*"([^"]*)\")");
    static const QRegularExpression openedFile(R"(\) = \d+$)");
    static const QRegularExpression image(R"(\.(jpe?g|png|svg)$)",
                                          QRegularExpression::CaseInsensitiveOption);
    const QString source = QDir::cleanPath(QORVELIN_SOURCE_DIR) + "/";
    const QString build = QDir::cleanPath(QORVELIN_BUILD_DIR) + "/";
    int opened = 0;
    for (const TracedCall& call : TracedCalls(record.trace)) {
        const QRegularExpressionMatch match = path.match(call.text);
        if (call.name != "openat" || !match.hasMatch()) {
            continue;
        }
        ++opened;
        const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(match.captured(1)));
        // A call cut short by the program's end shows "= ?": only a descriptor is an open file.
        const bool succeeded = openedFile.match(call.text).hasMatch();
        const std::string text = call.text.toStdString();
        // Qt looks for plugin folders beside the executable; a folder is not a file read.
        if (succeeded && !call.text.contains("O_DIRECTORY")) {
            EXPECT_FALSE(file.startsWith(source)) << text;
            EXPECT_FALSE(file.startsWith(build)) << text;
        }
        EXPECT_FALSE(image.match(file).hasMatch()) << text;
        if (call.text.contains("O_WRONLY") || call.text.contains("O_RDWR")) {
            EXPECT_TRUE(file.contains("/marks-")) << "writes " << text;
        }
    }
    EXPECT_GE(opened, 10) << "hardly any file: was the trace taken?";
}

// From the first tick the desktop is asked, once, not to blank or lock the screen, through the
// portal where there is one, else through the screen saver service; the program lets go as it
// ends.
TEST(KeepTheScreenAwake, ThroughThePortalWhileTheShowPlays) {
    const FaultRecord& record = Record("trace");
    ASSERT_EQ(record.failure.toStdString(), "");
    EXPECT_EQ(record.busCalls.join('\n').toStdString(),
              "portal Inhibit window='' flags=8 reason='A classroom demonstration is playing'\n"
              "portal Close");
}

TEST(KeepTheScreenAwake, ThroughTheScreenSaverServiceWithoutAPortal) {
    const FaultRecord& record = Record("screen saver");
    ASSERT_EQ(record.failure.toStdString(), "");
    ExpectQuietEnd(record.ends.at("program"));
    EXPECT_EQ(record.busCalls.join('\n').toStdString(),
              "screensaver Inhibit application='Qorvelin' reason='A classroom demonstration is "
              "playing'\nscreensaver UnInhibit 42");
}

// A timer that the kernel will not arm, or whose expiry cannot be read, ends the show as any
// failure of it does, and never leaves it waiting for ever: a message box says why and waits to
// be read, then the program ends with status 1 and the same words on stderr.
TEST(TimerFault, ATimerThatFailsEndsTheShowInAMessageBoxWithStatusOne) {
    for (const auto& [run, words] :
         {std::pair{"timer not armed", "timerfd_settime: Invalid argument"},
          std::pair{"timer not read", "read of timerfd: Input/output error"}}) {
        SCOPED_TRACE(run);
        const FaultRecord& record = Record(run);
        ASSERT_EQ(record.failure.toStdString(), "");
        const ProgramEnd& end = record.ends.at("program");
        std::printf("Measured: %s: a message box of %d x %d; %s", run, record.boxArea.width(),
                    record.boxArea.height(), end.err.constData());
        EXPECT_LT(record.boxArea.width(), 1280 / 2) << "not a message box";
        EXPECT_GT(LitShare(record.box, record.box.rect()), 0.5)
            << "the box shows nothing: " << Kept(record.box, run);
        ASSERT_TRUE(end.ended) << "still running after the box was answered";
        EXPECT_FALSE(end.crashed);
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(
            end.err.toStdString(),
            std::string("qorvelin: 節目因錯誤而停止 (the show stopped because of an error: ") +
                words + ")\n");
        EXPECT_LE(end.at - record.moments.at("answered"), 2000) << "ms from the answer to the end";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new RunsInBackground);
    return RUN_ALL_TESTS();
}

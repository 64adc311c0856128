// Plays one whole show on the real Qt stage and reports how closely it keeps the show's
// timeline and what it costs the machine. A key is pressed three seconds into the key wait.
//
//   qorvelin_bench [FIGURES.json]

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "bench/show_timeline.h"
#include "bench/stage_recorder.h"
#include "show/form1.h"
#include "stage/qt/qt_stage.h"
#include "stage/qt/utf8_locale.h"

namespace {

using Clock = StageRecorder::Clock;
using std::chrono::microseconds;

// Counted from the key wait's first pump, which OnPump detects, not from the step's start.
constexpr auto kKeyPressIntoWait = std::chrono::seconds(3);
// Typing steps are 1 to 9: each step's cost is added at the next tick, so ticks 2 to 10 close
// them.
constexpr std::size_t kLastTypingStep = 9;

// Converts any steady-clock duration to fractional milliseconds.
double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// How long this process ran before main(), from the kernel's record of its start.
double MsSinceProcessStart() {
    // Linux only: the file's field 22 is the process's start time, in clock ticks since boot.
    std::ifstream stat("/proc/self/stat");
    std::string field;
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    for (int number = 3; number < 22; ++number) {
        rest >> field;
    }
    long long startTicks = 0;
    rest >> startTicks;
    timespec now{};
    // The current time since boot, in the same frame as the start time, so their difference is the
    // process's age.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Ticks to milliseconds: at 100 ticks a second, 250 ticks is 2500 ms.
    const double started =
        static_cast<double>(startTicks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 -
           started;
}

// Nearest-rank percentile of a sorted copy, taken by value so that the caller's vector keeps its
// order: share 0.5 of 10 values is rank 5, index 4; share 1.0 gives the largest; an empty set
// gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    // Rank 0, from a share of 0, picks the smallest value; min keeps a share above 1 inside the
    // vector.
    return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

// Watches the show as it plays: presses the key three seconds into the key wait and adds up
// the processor time of the typing steps and of the key wait.
class ShowWatch {
  public:
    // A single-shot precise timer, so the one key press comes close to three seconds after it is
    // started.
    ShowWatch(Form1& form, QWidget& window) : form_(form), window_(window) {
        keyPress_.setSingleShot(true);
        keyPress_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&keyPress_, &QTimer::timeout, [this] { PressKey(); });
    }

    // Runs at each step's start. Ticks 2 to 10 add the cost of the typing step that just ended;
    // the clocks then restart for the new step.
    void OnTick(int tick) {
        const auto step = static_cast<std::size_t>(tick);
        if (step >= 2 && step <= kLastTypingStep + 1) {
            typingProcessor += stepProcessor_;
            typingWall += stepWall_;
        }
        if (step == kKeyWaitStep) {
            // The step empties the flag when its wait begins: the first pump that finds it
            // empty is the wait's first pump.
            form_.KeyFlag = u"not yet waiting";
        }
        // The new step's cost window opens here; OnPump measures from it.
        stepProcessorStart_ = ProcessorTime();
        stepWallStart_ = Clock::now();
    }

    // Runs after each pump has been recorded.
    void OnPump(const StageRecorder::Pump& pump) {
        const auto step = static_cast<std::size_t>(pump.tick);
        // Overwritten at each burst pump, so the pause after a step's last draw stays out of its
        // cost; step 0, the zoom, is left out.
        if (step >= 1 && step <= kLastTypingStep && pump.inBurst) {
            // Each typing step's cost up to its latest draw.
            stepProcessor_ = ProcessorTime() - stepProcessorStart_;
            stepWall_ = pump.returned - stepWallStart_;
        }
        if (step != kKeyWaitStep) {
            return;
        }
        // Only the first pump that finds the flag empty starts the wait and arms the press; once
        // waitStarted is set, this branch cannot run again.
        if (!waitStarted && form_.KeyFlag.empty()) {
            waitStarted = pump.returned;
            waitProcessorStart_ = ProcessorTime();
            keyPress_.start(kKeyPressIntoWait);
        } else if (keyPressed_ && !keyAnswered && form_.KeyFlag == u"yes") {
            keyAnswered = pump.returned;
        }
    }

    // Empty if the key wait never began, which main treats as a run that did not finish.
    std::optional<Clock::time_point> waitStarted;
    // The return of the first pump after the press that finds the flag set to "yes".
    std::optional<Clock::time_point> keyAnswered;
    // Processor time from the wait's first pump to the press; waitWall is the wall time over the
    // same span.
    microseconds waitProcessor{};
    Clock::duration waitWall{};
    // Processor and wall time summed over typing steps 1 to 9.
    microseconds typingProcessor{};
    Clock::duration typingWall{};

  private:
    // The wait's cost window closes before the press is posted, so handling the key is not counted
    // in the wait's share.
    void PressKey() {
        waitProcessor = ProcessorTime() - waitProcessorStart_;
        if (waitStarted) {
            waitWall = Clock::now() - *waitStarted;
        }
        keyPressed_ = true;
        // Posted, not sent: the key reaches the window through the event loop that the show pumps,
        // and Qt deletes the event after delivering it.
        QApplication::postEvent(
            &window_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    }

    Form1& form_;
    QWidget& window_;
    QTimer keyPress_;
    bool keyPressed_ = false;
    microseconds waitProcessorStart_{};
    microseconds stepProcessorStart_{};
    Clock::time_point stepWallStart_;
    microseconds stepProcessor_{};
    Clock::duration stepWall_{};
};

}  // namespace

int main(int argc, char** argv) {
    // Read first, so that the time before main can be added to the in-process time up to the
    // paint.
    const double beforeMain = MsSinceProcessStart();
    const auto mainStarted = Clock::now();
    // With no argument, the figures go to bench.json in the working directory.
    const std::string figuresPath = argc > 1 ? argv[1] : "bench.json";

    // With no X11 or Wayland display, Qt's offscreen platform lets the benchmark run headless; it
    // must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt is shown argv[0] only; the figures path stays out of its arguments.
    int qtArgc = 1;
    UseUtf8Locale();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName("Qorvelin");

    QtStage stage;
    StageRecorder recorder;
    Form1 form(stage);
    // The recorder's hooks call into the watch, so the watch runs inside Play as the show goes on.
    ShowWatch watch(form, stage.Window());
    recorder.onTick = [&](int tick) { watch.OnTick(tick); };
    recorder.onPump = [&](const StageRecorder::Pump& pump) { watch.OnPump(pump); };

    // Set before Play so that the Load mark, the origin of every onset, is recorded.
    stage.SetTrace(&recorder);
    const int status = stage.Play(form);
    const auto showEnded = Clock::now();

    // A full run has one step start per timeline onset, a key wait that began and a key that was
    // answered; without these the figures mean nothing.
    if (status != 0 || recorder.tickStarts.size() != kStepOnsetsMs.size() || !watch.waitStarted ||
        !watch.keyAnswered) {
        std::fprintf(stderr,
                     "qorvelin_bench: the show did not play to its end (status %d, %zu steps)\n",
                     status, recorder.tickStarts.size());
        return 1;
    }

    // The wait beyond the first pump of the key wait, which the timeline assumes.
    const double keyWait = Ms(*watch.keyAnswered - *watch.waitStarted);
    // Draw periods, over all the show and per step: a period much over 5 ms is a draw that
    // came late on the screen.
    constexpr double kLatePeriodMs = 6.0;
    std::vector<double> periods;
    std::vector<int> pumpsOfStep(kStepOnsetsMs.size());
    std::vector<int> latePumpsOfStep(kStepOnsetsMs.size());
    for (std::size_t i = 0; i < recorder.pumps.size(); ++i) {
        const auto step = static_cast<std::size_t>(recorder.pumps[i].tick);
        // at() throws for a tick outside the timeline, including -1 for a pump before the first
        // step start.
        ++pumpsOfStep.at(step);
        // Only burst pumps give a draw period: the gap since the pump just before, with no sleep
        // or step start between.
        if (i > 0 && recorder.pumps[i].inBurst) {
            periods.push_back(Ms(recorder.pumps[i].returned - recorder.pumps[i - 1].returned));
            latePumpsOfStep.at(step) += periods.back() > kLatePeriodMs ? 1 : 0;
        }
    }

    std::printf("Qorvelin benchmark (%s platform)\n\n", qPrintable(QApplication::platformName()));
    std::printf("%-10s %12s %12s %10s %7s %6s\n", "step", "timeline ms", "measured ms", "error ms",
                "pumps", "late");
    double worstOnsetError = 0;
    for (std::size_t step = 0; step < kStepOnsetsMs.size(); ++step) {
        // Steps after the key wait come later by as long as the wait lasted: with a 3200 ms wait,
        // a step planned at 40000 ms is expected at 43200 ms.
        const double expected =
            static_cast<double>(kStepOnsetsMs[step]) + (step > kKeyWaitStep ? keyWait : 0);
        // Measured from the Load mark, the timeline's origin.
        const double measured = Ms(recorder.tickStarts[step] - recorder.loadReturned);
        const double error = measured - expected;
        worstOnsetError = std::max(worstOnsetError, std::abs(error));
        // The last onset belongs to the end step.
        const std::string name =
            step + 1 == kStepOnsetsMs.size() ? "end step" : std::to_string(step);
        std::printf("%-10s %12.0f %12.2f %+10.2f %7d %6d\n", name.c_str(), expected, measured,
                    error, pumpsOfStep[step], latePumpsOfStep[step]);
    }
    // Same origin and the same key-wait shift as the step onsets.
    const double expectedEnd = static_cast<double>(kShowEndMs) + keyWait;
    const double measuredEnd = Ms(showEnded - recorder.loadReturned);
    std::printf("%-10s %12.0f %12.2f %+10.2f\n", "show ends", expectedEnd, measuredEnd,
                measuredEnd - expectedEnd);
    std::printf(
        "(steps 14 onwards include the %.0f ms the key wait lasted beyond its first pump;\n"
        " late: draw periods over %.0f ms)\n\n",
        keyWait, kLatePeriodMs);

    const double periodMedian = Percentile(periods, 0.5);
    const double periodP99 = Percentile(periods, 0.99);
    // A share of 1.0 gives the longest period.
    const double periodMax = Percentile(periods, 1.0);
    // Processor microseconds to milliseconds, over wall milliseconds, times 100: 20 ms of
    // processor over 3000 ms of wall is 0.67 % of a core.
    const double keyWaitCpu =
        100.0 * static_cast<double>(watch.waitProcessor.count()) / 1000.0 / Ms(watch.waitWall);
    const double typingCpu =
        100.0 * static_cast<double>(watch.typingProcessor.count()) / 1000.0 / Ms(watch.typingWall);
    // Time before main, plus main's start to the Paint mark, gives process start to first paint.
    const double startup = beforeMain + Ms(recorder.firstPainted - mainStarted);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    const double peakRss = static_cast<double>(usage.ru_maxrss) / 1024.0;

    std::printf("%-42s %10s %14s\n", "figure", "measured", "target");
    std::printf("%-42s %10.2f %14s\n", "worst step onset error (ms)", worstOnsetError, "<= 3");
    std::printf("%-42s %10.3f %14s\n", "draw period, median (ms)", periodMedian, "5.00 +- 0.05");
    std::printf("%-42s %10.3f %14s\n", "draw period, 99th percentile (ms)", periodP99, "<= 6");
    std::printf("%-42s %10.3f %14s\n", "draw period, maximum (ms)", periodMax, "");
    std::printf("%-42s %10.2f %14s\n", "processor while typing (% of a core)", typingCpu, "<= 10");
    std::printf("%-42s %10.2f %14s\n", "processor in the key wait (% of a core)", keyWaitCpu,
                "<= 1");
    std::printf("%-42s %10.1f %14s\n", "process start to first paint (ms)", startup, "<= 250");
    std::printf("%-42s %10.1f %14s\n", "peak resident memory (MB)", peakRss, "<= 80");
    std::printf("(%zu draw periods measured)\n", periods.size());

    // A flat JSON object of the figures compared with their targets above.
    std::ofstream figures(figuresPath);
    figures << "{\n"
            << "  \"onset_error_ms_max\": " << worstOnsetError << ",\n"
            << "  \"draw_period_ms_median\": " << periodMedian << ",\n"
            << "  \"draw_period_ms_p99\": " << periodP99 << ",\n"
            << "  \"key_wait_cpu_pct\": " << keyWaitCpu << ",\n"
            << "  \"typing_cpu_pct\": " << typingCpu << ",\n"
            << "  \"startup_ms\": " << startup << ",\n"
            << "  \"peak_rss_mb\": " << peakRss << "\n"
            << "}\n";
    std::printf("\nfigures written to %s\n", figuresPath.c_str());
    // The status is 1 when the figures file could not be opened or written.
    return figures ? 0 : 1;
}

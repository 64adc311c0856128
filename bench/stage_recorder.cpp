/*
 * Turns stage marks into timestamps: the Load and Paint marks, each step start and each pump,
 * which is tagged as in a burst when it follows another pump of the same step with no sleep
 * between. The caller's hooks hear of each step start and each pump.
 */
#include "bench/stage_recorder.h"

#include <sys/resource.h>

void StageRecorder::Mark(StageMark mark, int detail) {
    switch (mark) {
        case StageMark::Load:
            loadReturned = Clock::now();
            break;
        case StageMark::Tick:
            TickStarted();
            break;
        case StageMark::Pump:
            // A nonzero detail means the pump waited for an event, which breaks the burst.
            PumpReturned(detail != 0);
            break;
        case StageMark::Sleep:
            lastWasPump_ = false;
            break;
        case StageMark::Paint:
            firstPainted = Clock::now();
            break;
        case StageMark::Said:
        case StageMark::Key:
        case StageMark::Cards:
        case StageMark::End:
            break;
    }
}

void StageRecorder::TickStarted() {
    tickStarts.push_back(Clock::now());
    lastWasPump_ = false;
    if (onTick) {
        onTick(CurrentTick());
    }
}

// In a burst only when the previous mark was a pump and this one did not wait; a step start or a
// sleep resets that.
void StageRecorder::PumpReturned(bool waitedForAnEvent) {
    pumps.push_back({Clock::now(), CurrentTick(), lastWasPump_ && !waitedForAnEvent});
    lastWasPump_ = true;
    if (onPump) {
        onPump(pumps.back());
    }
}

std::chrono::microseconds ProcessorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <chrono>

// A one-shot timer that wakes the event loop at an exact moment of the steady clock. Qt's own
// timers count whole milliseconds from when they are started; the show's 5 ms draw grid and
// its step onsets need a wake-up at a given instant, without a second, finer sleep after it.
// It is a kernel timer whose descriptor the event loop watches. A timer that cannot be armed,
// or whose expiry cannot be read, is a failure of the stage: StartAt throws, and a failed read
// is the Failed signal.
class WakeTimer : public QObject {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;

    explicit WakeTimer(QObject* parent = nullptr);
    ~WakeTimer() override;
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    // Fires once at `at`, or as soon as the event loop runs when `at` has passed. Throws
    // std::system_error when the kernel does not take it.
    void StartAt(Clock::time_point at);
    void Stop();

  signals:
    void Timeout();
    // The expiry could not be read: the timer has stopped, and will not fire.
    void Failed(const QString& why);

  private:
    void OnReady();

    int descriptor_;
    QSocketNotifier* notifier_;
    bool active_ = false;
};

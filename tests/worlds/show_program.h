#pragma once

// One copy of the built program on a private display, followed by its own marks: the program
// writes them to a file of the display's folder (QORVELIN_MARKS, app/marks_file.h), and this
// reads them as they come. Moments are ms after the show's load mark, on the steady clock that
// the program marks by.
//
//     XSession x;
//     ShowProgram show(x);
//     if (!show.Open()) { ... show.Failure() ... }
//     show.WaitUntil(Step(3, 1800));
//     const Frame line = show.Capture();
//     show.PressKey();
//     const ProgramEnd end = show.WaitForEnd(60000);

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "display_session.h"
#include "show_record.h"

// How a program ended.
struct ProgramEnd {
    bool ended = false;    // within the time given
    bool crashed = false;  // by a signal
    int status = -1;
    QByteArray out;
    QByteArray err;
    double at = -1;  // ms after the load mark
};

class ShowProgram {
  public:
    // Starts the program on `display`, through `wrapper` (env, strace ...) where one is given,
    // with the variables of `environment` ("NAME=value") besides.
    explicit ShowProgram(DisplaySession& display, const QStringList& wrapper = {},
                         const QStringList& environment = {});

    // Waits for the window, until the window manager has it maximised and laid out, and for
    // the show's load mark; false, with the reason in Failure(), if either did not come.
    bool Open();
    const QString& Failure() const { return failure_; }
    const QString& Window() const { return window_; }
    // Where the window's client area was once it had opened.
    QRect Client() const { return client_; }
    QProcess& Process() { return *process_; }

    // The moment now.
    double Now() const;
    // The marks so far.
    const std::vector<Mark>& Marks();
    // The moment of the mark that `moment` names, plus its ms, waiting up to `timeoutMs` for
    // the mark; none if it did not come by then or the program ended.
    std::optional<double> MomentOf(const Moment& moment, int timeoutMs = 60000);
    // Waits until `moment`; false if its mark did not come (Failure() says so).
    bool WaitUntil(const Moment& moment, int timeoutMs = 60000);
    void WaitUntil(double at) const;

    // The screen within `area`, by default where the window's client area was.
    Frame Capture(std::optional<QRect> area = std::nullopt);
    // A key pressed for the window, as a user presses it; the moment it went out.
    double PressKey(const QString& key = "space");

    // Waits up to `timeoutMs` for the program to end.
    ProgramEnd WaitForEnd(int timeoutMs);
    // What the program wrote, by now.
    ProgramEnd Ended();

  private:
    DisplaySession& display_;
    QString marksPath_;
    QFile marksFile_;
    QByteArray unread_;
    std::vector<Mark> marks_;
    double loadedAt_ = 0;  // the load mark, on the steady clock
    QProcess* process_;
    bool wrapped_;
    QString window_;
    QRect client_;
    QString failure_;
};

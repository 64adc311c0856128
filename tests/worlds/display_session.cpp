/*
 * Starts and ends the processes that run on a session's display. Launch keeps each started program
 * until Teardown, and Run executes a command to its end. A subclass may override Prepare to change
 * how a program is put on the display. Teardown stops the launched programs before the servers it
 * is given and marks the session down.
 */
#include "display_session.h"

#include <QDeadlineTimer>
#include <QThread>

QProcess* DisplaySession::Launch(const QString& program, const QStringList& arguments,
                                 const QStringList& environment,
                                 QProcess::ProcessChannelMode channels) {
    if (!up_) {
        return nullptr;  // Error() says why
    }
    // The process joins programs_ only once it has started; on any failure the unique_ptr deletes
    // it. The pointer returned stays valid until Teardown.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(WithVariables(environment_, environment));
    process->setProcessChannelMode(channels);
    if (!Prepare(*process, program, arguments)) {
        return nullptr;
    }
    process->start();
    if (!process->waitForStarted(kStartTimeoutMs)) {
        error_ = QString("cannot start %1: %2").arg(program, process->errorString());
        return nullptr;
    }
    programs_.push_back(std::move(process));
    return programs_.back().get();
}

QByteArray DisplaySession::Run(const QString& program, const QStringList& arguments, bool* ok,
                               int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    // Only standard output is kept; the error stream is discarded.
    process.setStandardErrorFile(QProcess::nullDevice());
    bool finished = false;
    if (Prepare(process, program, arguments)) {
        process.start();
        finished = process.waitForFinished(timeoutMs);
        // Ends a command that is still running when the timeout passes.
        StopProcess(process);
    }
    if (ok != nullptr) {
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    return process.readAllStandardOutput();
}

bool DisplaySession::Prepare(QProcess& process, const QString& program,
                             const QStringList& arguments) {
    process.setProgram(program);
    process.setArguments(arguments);
    // The base class needs nothing more; an override may return false with error_ set.
    return true;
}

void DisplaySession::Teardown(std::initializer_list<std::unique_ptr<QProcess>*> servers) {
    for (const auto& program : programs_) {
        StopProcess(*program);
    }
    programs_.clear();
    // Servers stop in the order given, and reset leaves each pointer null, so a later Teardown
    // skips it.
    for (std::unique_ptr<QProcess>* server : servers) {
        if (*server) {
            StopProcess(**server);
            server->reset();
        }
    }
    up_ = false;
}

void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    // terminate asks the process to end and kill forces it after 3 s, so a stop can take up to 6
    // s.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QProcessEnvironment WithVariables(QProcessEnvironment base, const QStringList& environment) {
    for (const QString& variable : environment) {
        // Splits at the first '=': "A=b=c" sets A to "b=c", a bare "A" sets A empty, and later
        // entries override earlier ones and the base.
        base.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    return base;
}

bool PollUntil(int timeoutMs, const std::function<bool()>& found) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tried before the deadline, so one already true returns at once even with a
    // zero timeout; it is also tried once more after the last sleep.
    while (!found()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

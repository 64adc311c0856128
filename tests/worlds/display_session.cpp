#include "display_session.h"

void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QProcessEnvironment WithVariables(QProcessEnvironment base, const QStringList& environment) {
    for (const QString& variable : environment) {
        base.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    return base;
}

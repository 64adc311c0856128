/*
 * Runs the page once. The plan is written as JSON into a freshly emptied folder, and node runs the
 * player script on it, either on a private X display for webkit or as a direct child process. The
 * run is waited for, and then record.json is read back, loading each named frame and each burst of
 * frames from that folder. Any step that fails returns the PageRun with only its failure text set.
 * A recorded run carries the record's own failure field, which is empty when it has none.
 */
#include "page_run.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "x_session.h"

namespace {

// Caps the whole run once node has started: 200 seconds.
constexpr int kRunTimeoutMs = 200000;

// "file" names an image relative to the run's folder; "at" is the moment in milliseconds, held as
// a JSON double and cut to an integer.
Frame LoadFrame(const QDir& folder, const QJsonObject& frame) {
    return {QImage(folder.filePath(frame["file"].toString())).convertToFormat(QImage::Format_RGB32),
            static_cast<qint64>(frame["at"].toDouble())};
}

}  // namespace

PageRun PlayPage(const PagePlan& plan) {
    PageRun run;
    // The frames stay in the working directory for whoever has to look at a failure.
    const QString folder =
        QDir().absoluteFilePath("page-frames-" + (plan.name.isEmpty() ? plan.engine : plan.name));
    // Emptying the folder first keeps an old record.json or old frames from being read as this
    // run's.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QJsonObject planJson{
        {"engine", plan.engine}, {"page", QORVELIN_PAGE},         {"width", plan.width},
        {"height", plan.height}, {"hideFonts", plan.hideFonts},   {"touch", plan.touch},
        {"query", plan.query},   {"lighthouse", plan.lighthouse}, {"out", folder},
        {"steps", plan.steps}};
    // Faults, site, update and screen are written only when set, so otherwise the player sees no
    // such key at all.
    if (!plan.faults.isEmpty()) {
        planJson["faults"] = plan.faults;
    }
    if (plan.site) {
        planJson["site"] = QORVELIN_SITE;
        planJson["update"] = plan.update;
    }
    if (plan.screen.isValid()) {
        planJson["screen"] =
            QJsonObject{{"width", plan.screen.width()}, {"height", plan.screen.height()}};
    }
    QFile planFile(QDir(folder).filePath("plan.json"));
    if (!planFile.open(QIODevice::WriteOnly) ||
        planFile.write(QJsonDocument(planJson).toJson()) < 0) {
        run.failure = "cannot write " + planFile.fileName();
        return run;
    }
    // Closing flushes the plan before node reads it.
    planFile.close();

    const QStringList arguments{QORVELIN_PAGE_PLAYER, planFile.fileName()};
    // Whichever of display and ownPlayer starts the process owns it; player only points into one
    // of them, and both live until return.
    std::unique_ptr<XSession> display;
    std::unique_ptr<QProcess> ownPlayer;
    QProcess* player = nullptr;
    if (plan.engine == "webkit") {
        // MiniBrowser needs an X display, and a screen larger than its window.
        display = std::make_unique<XSession>(90, 99, QSize(plan.width + 200, plan.height + 200));
        if (!display->IsUp()) {
            run.failure = display->Error();
            return run;
        }
        player = display->Launch("node", arguments);
    } else {
        ownPlayer = std::make_unique<QProcess>();
        // Node's output goes straight to the test's own stdout and stderr.
        ownPlayer->setProcessChannelMode(QProcess::ForwardedChannels);
        ownPlayer->start("node", arguments);
        player = ownPlayer.get();
    }
    // Launch may give no process, which counts as a failure to start, as does not starting within
    // 10 seconds.
    if (player == nullptr || !player->waitForStarted(10000)) {
        run.failure = "cannot start node " + arguments.join(' ');
        return run;
    }
    if (!player->waitForFinished(kRunTimeoutMs)) {
        StopProcess(*player);
        run.failure = "the page's run did not finish in time";
        return run;
    }

    QFile recordFile(QDir(folder).filePath("record.json"));
    if (!recordFile.open(QIODevice::ReadOnly)) {
        run.failure = "the page's run left no record: node ended with status " +
                      QString::number(player->exitCode());
        return run;
    }
    run.record = QJsonDocument::fromJson(recordFile.readAll()).object();
    // toString gives an empty string when the record has no failure key, which marks the run as
    // recorded.
    run.failure = run.record["failure"].toString();
    const QDir frames(folder);
    const QJsonObject named = run.record["frames"].toObject();
    for (auto frame = named.begin(); frame != named.end(); ++frame) {
        run.frames[frame.key()] = LoadFrame(frames, frame.value().toObject());
    }
    const QJsonObject bursts = run.record["bursts"].toObject();
    for (auto burst = bursts.begin(); burst != bursts.end(); ++burst) {
        // Each burst's frames stay in the record's array order.
        for (const QJsonValue frame : burst.value().toArray()) {
            run.bursts[burst.key()].push_back(LoadFrame(frames, frame.toObject()));
        }
    }
    return run;
}

/*
 * Writes a plan into a fresh frames folder, runs node on the page player with it, waits for node
 * to finish, and reads the record it leaves there back into a ShowRecord. WebKit runs under a
 * private X display, sized 200 larger each way than the window; other engines run as a child
 * process whose output goes to this one's. WholeShowSteps and At build the plan's steps, each tied
 * to a moment of the show.
 */
#include "page_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <memory>

#include "x_session.h"

namespace {

// The whole run gets 240 s; past that the player is stopped and the run counts as failed.
constexpr int kRunTimeoutMs = 240000;

}  // namespace

// The moment's mark, nth and `after` overwrite any such fields already in `step`; `after` is
// written as "at".
QJsonObject At(const Moment& moment, QJsonObject step) {
    step["mark"] = moment.mark;
    step["nth"] = moment.nth;
    step["at"] = moment.after;
    return step;
}

QJsonArray WholeShowSteps(const std::map<QString, QJsonArray>& after, const QJsonObject& last,
                          const QString& press) {
    // The first capture has no moment: it is flagged early so it is taken before the first tick.
    QJsonArray steps{QJsonObject{{"capture", kBeforeFirstTick}, {"early", true}}};
    const auto add = [&](const QString& frame) {
        if (const auto found = after.find(frame); found != after.end()) {
            for (const QJsonValue step : found->second) {
                steps.append(step);
            }
        }
    };
    // The pointer hides over the page once the mouse has stood still (since the page opened).
    steps.append(At({"load", 0, 4500},
                    {{"value", "pointer"},
                     {"expression", "getComputedStyle(document.documentElement).cursor"}}));
    // A world's steps filed under kBeforeFirstTick come after the pointer check and before the
    // first frame.
    add(kBeforeFirstTick);
    for (const auto& [name, moment] : kShowFrames) {
        steps.append(At(moment, {{"capture", name}}));
        add(name);
        // After the key wait's last frame, the page must stay quiet for 2000 ms from 1700 ms into
        // the wait; only then is the key pressed.
        if (QString(name) == kLastFrameOfTheKeyWait) {
            steps.append(At(After(kKeyWaitBegins, 1700), {{"quiet", "key wait"}, {"for", 2000}}));
            steps.append(At(kKeyPress, {{"press", press}}));
        }
    }
    steps.append(last);
    return steps;
}

ShowRecord PlayPage(QJsonObject plan, const QString& name) {
    // The frames stay in the working directory for whoever has to look at a failure, in a
    // folder of the world's own.
    const QString folder =
        QDir().absoluteFilePath(QCoreApplication::applicationName() + "-frames" + name);
    // Clearing the folder keeps an earlier run's frames or record from being read as this one's.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    plan["page"] = QORVELIN_PAGE;
    plan["out"] = folder;
    // toInt's default applies when the plan has no width, or one that is not a number.
    plan["width"] = plan["width"].toInt(1280);
    plan["height"] = plan["height"].toInt(800);
    // A false or absent `site` is left as it is; only true becomes the site's path.
    if (plan["site"].toBool()) {
        plan["site"] = QORVELIN_SITE;
    }
    QFile planFile(QDir(folder).filePath("plan.json"));
    if (!planFile.open(QIODevice::WriteOnly) || planFile.write(QJsonDocument(plan).toJson()) < 0) {
        return Failed("cannot write " + planFile.fileName());
    }
    planFile.close();

    const QStringList arguments{QORVELIN_PAGE_PLAYER, planFile.fileName()};
    std::unique_ptr<XSession> display;
    std::unique_ptr<QProcess> ownPlayer;
    QProcess* player = nullptr;
    if (plan["engine"] == "webkit") {
        // MiniBrowser needs an X display, and a screen larger than its window.
        display = std::make_unique<XSession>(
            QSize(plan["width"].toInt() + 200, plan["height"].toInt() + 200));
        if (!display->IsUp()) {
            return Failed(display->Error());
        }
        player = display->Launch("node", arguments);
    } else {
        ownPlayer = std::make_unique<QProcess>();
        ownPlayer->setProcessChannelMode(QProcess::ForwardedChannels);
        ownPlayer->start("node", arguments);
        player = ownPlayer.get();
    }
    // A display that could not launch node gives null here, reported like a start that never came.
    if (player == nullptr || !player->waitForStarted(10000)) {
        return Failed("cannot start node " + arguments.join(' '));
    }
    if (!player->waitForFinished(kRunTimeoutMs)) {
        StopProcess(*player);
        return Failed("the page's run did not finish in time");
    }

    QFile recordFile(QDir(folder).filePath("record.json"));
    if (!recordFile.open(QIODevice::ReadOnly)) {
        return Failed("the page's run left no record: node ended with status " +
                      QString::number(player->exitCode()));
    }
    ShowRecord record;
    record.facts = QJsonDocument::fromJson(recordFile.readAll()).object();
    record.failure = record.facts["failure"].toString();
    // Taking marks and frames out of facts leaves facts with only the remaining fields of the
    // record.
    for (const QJsonValue mark : record.facts.take("marks").toArray()) {
        record.marks.push_back(
            {mark["name"].toString(), mark["at"].toDouble(), mark["detail"].toInt()});
    }
    const QJsonObject frames = record.facts.take("frames").toObject();
    for (auto frame = frames.begin(); frame != frames.end(); ++frame) {
        const QJsonObject taken = frame.value().toObject();
        // A missing frame file loads as a null image, which the checks test with isNull.
        record.frames[frame.key()] = {QImage(QDir(folder).filePath(taken["file"].toString()))
                                          .convertToFormat(QImage::Format_RGB32),
                                      taken["at"].toDouble()};
    }
    return record;
}

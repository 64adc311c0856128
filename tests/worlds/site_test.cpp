// The site, served, in Chromium: judged by Lighthouse, installed as an app, then updated by an
// upload cut short and by a whole one, and played offline in a 1024 x 600 window on a 1280 x 800
// screen until a double click has made it full screen. A short run: it stops there.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "frames.h"
#include "page_run.h"
#include "this_run.h"

namespace {

constexpr QSize kScreen(1280, 800);

// The size of the site's picture for link cards, as the page loads it; [] if it cannot.
constexpr const char* kLinkCardPictureSize = R"((new Promise(resolve => {
    const picture = new Image();
    picture.onload = () => resolve([picture.naturalWidth, picture.naturalHeight]);
    picture.onerror = () => resolve([]);
    picture.src = 'preview.png';
})))";

ShowRecord PlayTheSite() {
    QJsonObject plan{
        {"engine", "chromium"},
        {"width", 1024},
        {"height", 600},
        {"screen", QJsonObject{{"width", kScreen.width()}, {"height", kScreen.height()}}},
        {"site", true},
        {"update", true},
        {"lighthouse", true}};
    // Step 3 holds its line for 3000 ms.
    plan["steps"] = QJsonArray{
        At(Said(3, 300), {{"capture", "faded line"}}), At(Said(3, 500), {{"doubleClick", true}}),
        At(Said(3, 1900), {{"capture", "full screen"}}),
        At(Said(3, 1900), {{"value", "full screen"},
                           {"expression",
                            "document.fullscreenElement ? "
                            "[innerWidth, innerHeight] : []"}}),
        // The picture a link card shows, offline from the app's own files.
        At(Said(3, 2000), {{"value", "link card picture"}, {"expression", kLinkCardPictureSize}})};
    return PlayPage(plan);
}

using TheSite = OnThisRun;

// Chromium finds nothing against installing it and nothing wrong in its manifest, and the worker
// takes the page over at the first reload. With the server gone, the next reload plays the show,
// and the picture that a link card shows is there too.
TEST_F(TheSite, InstallsAsAnAppAndPlaysOffline) {
    EXPECT_TRUE(run.facts["workerReady"].toBool()) << "no worker installed";
    EXPECT_TRUE(run.facts["controlled"].toBool()) << "the worker does not answer after a reload";
    EXPECT_TRUE(run.facts["offline"].toBool());
    EXPECT_EQ(run.facts["values"]["link card picture"].toArray(), (QJsonArray{1200, 630}))
        << "the link card's picture is not the app's to show offline";
    EXPECT_TRUE(run.facts["installability"].toArray().isEmpty())
        << QJsonDocument(run.facts["installability"].toArray()).toJson().constData();
    EXPECT_TRUE(run.facts["manifestErrors"].toArray().isEmpty())
        << QJsonDocument(run.facts["manifestErrors"].toArray()).toJson().constData();
    const QImage& line = run.FrameOf("faded line").image;
    ASSERT_FALSE(line.isNull());
    ASSERT_LT(ScaleOf(line), 1) << "the window holds the show one to one";
    ExpectLine(line, 120, 225, 20);
}

// A teacher uploads a new build, but the upload is cut short: the app that the worker keeps plays
// on from the build it has, offline too, and the half-uploaded one is not taken. Once the upload
// is whole, the next start finds the new build and keeps it, and the start after that plays it,
// with the old build's cache gone.
TEST_F(TheSite, TakesAHalfUploadedBuildNeverAndAWholeOneAtTheNextStart) {
    const QJsonObject update = run.facts["update"].toObject();
    const QJsonArray whole = update["whole"].toArray();
    ASSERT_EQ(whole.size(), 2);
    // The build that plays, whether the new one waits to take over, and the caches kept.
    const auto expect = [](const char* when, const QJsonValue& seen, const char* build,
                           bool waiting, int caches) {
        SCOPED_TRACE(when);
        EXPECT_EQ(seen["build"].toString().toStdString(), build);
        EXPECT_EQ(seen["waiting"].toBool(), waiting) << "whether the new build waits";
        EXPECT_EQ(seen["caches"].toInt(), caches) << "caches kept";
    };
    expect("half uploaded", update["halfUploaded"], "this", false, 1);
    expect("half uploaded, offline", update["offline"], "this", false, 1);
    expect("whole: the start that finds it", whole[0], "this", true, 2);
    expect("whole: the start after it", whole[1], "next", false, 1);
}

// Lighthouse, on the served site, finds it accessible and well made, and every search engine check
// but one passes. Lighthouse fetches robots.txt from inside the page, which the page's content
// security policy does not allow, so that one may not pass.
TEST_F(TheSite, LighthouseFindsItAccessibleWellMadeAndFindable) {
    const QJsonObject lighthouse = run.facts["lighthouse"].toObject();
    ASSERT_TRUE(lighthouse["runtimeError"].isNull())
        << qPrintable(lighthouse["runtimeError"].toString());
    const QJsonObject scores = lighthouse["scores"].toObject();
    QStringList failed;
    for (const QJsonValue audit : lighthouse["failed"].toArray()) {
        failed << audit.toString();
    }
    EXPECT_EQ(scores["accessibility"].toDouble(), 1.0) << qPrintable(failed.join(", "));
    EXPECT_EQ(scores["best-practices"].toDouble(), 1.0) << qPrintable(failed.join(", "));
    for (const QJsonValue audit : lighthouse["seo"].toArray()) {
        if (audit.toString() != "robots-txt") {
            EXPECT_FALSE(failed.contains(audit.toString())) << qPrintable(audit.toString());
        }
    }
}

// A double click makes the page full screen, and the show fits the new viewport: the line that was
// scaled down stands one to one.
TEST_F(TheSite, ADoubleClickMakesItFullScreenAndTheShowFillsIt) {
    const QJsonArray viewport = run.facts["values"]["full screen"].toArray();
    EXPECT_EQ(QSize(viewport.at(0).toInt(), viewport.at(1).toInt()), kScreen) << "not full screen";
    const QImage& full = run.FrameOf("full screen").image;
    ASSERT_EQ(full.size(), kScreen);
    ASSERT_EQ(ScaleOf(full), 1);
    ExpectLine(full, 120, 225, 20);
    ExpectBlackElsewhere(full, {120}, {});
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayTheSite();
    return run;
}

// Faults thrown into the web page: one in what each call of the browser's stage (web/page.h)
// calls on the browser, and others in the page's start, its listeners and its runtime. Whatever
// fails, the viewer reads it in one line on the page within a second, the console holds that line
// and no other error, and the show stops: no step, pump or sleep comes after the line, a key wakes
// nothing and nothing is left waiting. A wake lock that cannot be had is no failure: the show
// plays on. The cases play side by side, each in a tab of one Chromium (web/fault_sweep.mjs);
// one drawing fault plays in Firefox too.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <vector>

#include "bench/show_timeline.h"
#include "frames.h"
#include "page_run.h"
#include "stage/failure_words.h"
#include "web/page_values.h"

namespace {

// One member of the browser's or of the page's that fails (see fault_sweep.mjs).
struct Break {
    const char* member;
    const char* as = "call";
    int nth = 1;
    bool every = false;
};

struct FaultCase {
    const char* name;  // the call of page.h it is in, or what else fails
    std::vector<Break> breaks;
    bool beforeLoad = false;
    qint64 at = 0;             // ms after the show loaded, or after step `after` began
    int after = -1;            // a step of the show, or none
    const char* then = "";     // "key", "hide" or "reveal"
    const char* query = "";    // of the page's address
    bool keyWaitEnds = false;  // the key is pressed in the key wait, before the fault
    const char* says = "";     // words of the line; by default the first member's failure
    bool playsOn = false;
    bool consoleTold = true;
};

// The steps the late cases are timed from (bench/show_timeline.json).
constexpr int kEndStep = kStepOnsetsMs.size() - 1;
constexpr qint64 kEndAfterItsStep = kShowEndMs - kStepOnsetsMs.back();
constexpr qint64 kKeyAfterWaitBegins = 1500;

// One case a line or two, as a table.
// clang-format off
const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases{
        // The page's start, before and while it loads.
        {.name = "the browser has no WebAssembly", .breaks = {{"globalThis.WebAssembly", "absent"}},
         .beforeLoad = true, .says = "WebAssembly"},
        {.name = "the page's start",
         .breaks = {{"CanvasRenderingContext2D.prototype.setTransform"}}, .beforeLoad = true},
        {.name = "the runtime aborts", .breaks = {{"WebAssembly.instantiate", "reject"}},
         .beforeLoad = true},
        {.name = "the page prepares the face", .breaks = {{"FontFace.prototype.load", "reject"}},
         .beforeLoad = true, .says = "字型"},
        // The stage's calls while it is made and the show loads.
        {.name = "PageSecondsSinceMidnight", .breaks = {{"Date.prototype.setHours"}},
         .beforeLoad = true},
        {.name = "PageAddCard", .breaks = {{"Element.prototype.setAttribute"}}, .beforeLoad = true},
        // The page's own start reads and sizes the drawing first.
        {.name = "PageViewportWidth", .breaks = {{"Element.prototype.clientWidth", "get", 2}},
         .beforeLoad = true},
        {.name = "PageViewportHeight", .breaks = {{"Element.prototype.clientHeight", "get", 2}},
         .beforeLoad = true},
        {.name = "PageFit", .breaks = {{"HTMLCanvasElement.prototype.width", "set", 2}},
         .beforeLoad = true},
        {.name = "PagePlaceCard", .breaks = {{"CanvasRenderingContext2D.prototype.drawImage"}},
         .beforeLoad = true},
        // The show's load hides every pane, after the stage has added the eighteen hidden.
        {.name = "PageShowCard", .breaks = {{"HTMLElement.prototype.hidden", "set", 19}},
         .beforeLoad = true},
        // Drawing, before the opening: the page's start erases once before the stage does.
        {.name = "PageErase",
         .breaks = {{"CanvasRenderingContext2D.prototype.fillRect", "call", 2}},
         .beforeLoad = true},
        {.name = "PageDrawText", .breaks = {{"CanvasRenderingContext2D.prototype.fillText"}},
         .beforeLoad = true},
        {.name = "PageSay", .breaks = {{"Node.prototype.textContent", "set"}}, .beforeLoad = true},
        // The failure line is up before the console is told, which fails here too.
        {.name = "PageFail", .breaks = {{"CanvasRenderingContext2D.prototype.fillText"},
                                        {"console.error", "call", 1, true}},
         .beforeLoad = true, .consoleTold = false},
        // Between the show's load and its first tick, while the stage waits for it.
        {.name = "PageTrace", .breaks = {{"Performance.prototype.mark"}}, .at = 300},
        {.name = "PageWakeAt", .breaks = {{"MessagePort.prototype.postMessage"}}, .at = 300},
        {.name = "PageTakeChanges", .breaks = {{"Page.changes", "get"}}, .at = 300},
        {.name = "PageNextKey", .breaks = {{"Page.keys.shift"}}, .at = 300, .then = "key"},
        // The page's own listener reads it first; both fail.
        {.name = "PageVisible", .breaks = {{"Document.prototype.visibilityState", "get", 1, true}},
         .at = 300, .then = "hide"},
        // A wake lock that cannot be had leaves the show playing.
        {.name = "PageKeepAwake", .breaks = {{"WakeLock.prototype.request", "call", 1, true}},
         .playsOn = true},
        // Late, the longest first (they start a little apart): an exhibit's next show, which
        // its timer starts 20 s after the end, broken 5 s before, so that a busy machine's late
        // break still comes first; the debrief's lists and buttons; the replay button that the
        // show's end brings; the key wait's key.
        {.name = "the exhibit's next show", .breaks = {{"Page.again"}},
         .at = kEndAfterItsStep + page::kExhibitDebriefMs - 5000, .after = kEndStep,
         .query = "?exhibit", .keyWaitEnds = true},
        {.name = "PageListCard", .breaks = {{"Document.prototype.createElement"}},
         .at = kEndAfterItsStep + 500, .after = kEndStep, .then = "reveal", .keyWaitEnds = true},
        {.name = "PagePlaceEnd", .breaks = {{"DOMTokenList.prototype.add"}},
         .at = kEndAfterItsStep + 500, .after = kEndStep, .then = "reveal", .keyWaitEnds = true},
        {.name = "PageShowOver", .breaks = {{"HTMLElement.prototype.focus"}}, .at = 4000,
         .after = kEndStep, .keyWaitEnds = true},
        {.name = "the key wait's key: its listener", .breaks = {{"Event.prototype.preventDefault"}},
         .at = kKeyAfterWaitBegins, .after = static_cast<int>(kKeyWaitStep), .then = "key"},
    };
    return cases;
}
// clang-format on

QJsonObject Json(const FaultCase& fault) {
    QJsonArray breaks;
    for (const Break& broken : fault.breaks) {
        breaks.append(QJsonObject{{"member", broken.member},
                                  {"as", broken.as},
                                  {"nth", broken.nth},
                                  {"every", broken.every}});
    }
    QJsonObject json{{"name", fault.name}, {"breaks", breaks}};
    if (fault.beforeLoad) {
        json["beforeLoad"] = true;
    } else {
        json["at"] = fault.at;
    }
    if (fault.after >= 0) {
        json["after"] = fault.after;
    }
    if (*fault.then != '\0') {
        json["then"] = fault.then;
    }
    if (*fault.query != '\0') {
        json["query"] = fault.query;
    }
    if (fault.keyWaitEnds) {
        json["key"] =
            QJsonObject{{"after", static_cast<int>(kKeyWaitStep)}, {"at", kKeyAfterWaitBegins}};
    }
    json["playsOn"] = fault.playsOn;
    return json;
}

QString Expected(const FaultCase& fault) {
    if (*fault.says != '\0') {
        return QString::fromUtf8(fault.says);
    }
    const QString member = QString(fault.breaks.front().member).section('.', -1);
    return QString::fromUtf8(kStoppedByAnErrorWords) + member + " fails, as the test made it)";
}

QStringList Strings(const QJsonValue& list) {
    QStringList all;
    for (const QJsonValue item : list.toArray()) {
        all << item.toString();
    }
    return all;
}

void Judge(const FaultCase& fault, const ShowRecord& run, const QString& engine) {
    SCOPED_TRACE(engine.toStdString() + ": " + fault.name);
    const QJsonObject seen = run.facts["cases"].toObject()[fault.name].toObject();
    ASSERT_EQ(seen["failure"].toString().toStdString(), "");
    ASSERT_TRUE(seen["faultAt"].isDouble()) << "the fault never came: the case tests nothing";
    const QString line = seen["line"].toString();
    const QStringList errors = Strings(seen["consoleErrors"]);
    const QStringList afterLine = Strings(seen["afterLine"]);
    const double toLine = seen["failedAt"].toDouble() - seen["faultAt"].toDouble();
    std::printf("Measured: %-10s %-36s %s\n", qPrintable(engine), fault.name,
                fault.playsOn ? qPrintable(QString("no line; %1 steps began after the fault")
                                               .arg(seen["stepsAfterFault"].toInt()))
                              : qPrintable(QString("line after %1 ms, then %2 stage events; \"%3\"")
                                               .arg(toLine, 0, 'f', 1)
                                               .arg(afterLine.size())
                                               .arg(line)));
    std::fflush(stdout);
    if (fault.playsOn) {
        EXPECT_EQ(line.toStdString(), "");
        EXPECT_GT(seen["stepsAfterFault"].toInt(), 0) << "the show did not play on";
        EXPECT_EQ(errors.join('\n').toStdString(), "");
        return;
    }
    ASSERT_TRUE(seen["failedAt"].isDouble()) << "no failure line";
    if (*fault.says != '\0') {
        EXPECT_TRUE(line.contains(Expected(fault))) << qPrintable(line);
    } else {
        EXPECT_EQ(line.toStdString(), Expected(fault).toStdString());
    }
    EXPECT_LE(toLine, 1000) << "ms from the fault to the line";
    EXPECT_EQ(errors.join('\n').toStdString(),
              fault.consoleTold ? "qorvelin: " + line.toStdString() : "");
    EXPECT_TRUE(seen["keyAfterLine"].toBool()) << "no key reached the page after the line";
    EXPECT_EQ(afterLine.join(' ').toStdString(), "") << "the show went on after the line";
    EXPECT_FALSE(seen["waiting"].toBool()) << "a wait of the stage is left pending";
    const Frame& frame = run.FrameOf(fault.name);
    ASSERT_FALSE(frame.image.isNull());
    EXPECT_GT(RedPixels(frame.image), 1000) << "no notice on the screen";
}

ShowRecord Sweep(const QString& engine, const std::vector<const FaultCase*>& cases) {
    QJsonArray faults;
    for (const FaultCase* fault : cases) {
        faults.append(Json(*fault));
    }
    return PlayPage({{"engine", engine}, {"faults", faults}}, "-" + engine);
}

TEST(PageFaults, WhateverFailsTheViewerReadsInOneLineAndTheShowStops) {
    std::vector<const FaultCase*> all;
    const FaultCase* drawing = nullptr;
    for (const FaultCase& fault : Cases()) {
        all.push_back(&fault);
        if (std::string(fault.name) == "PageDrawText") {
            drawing = &fault;
        }
    }
    const ShowRecord chromium = Sweep("chromium", all);
    const ShowRecord onFirefox = Sweep("firefox", {drawing});
    ASSERT_EQ(chromium.failure.toStdString(), "");
    ASSERT_EQ(onFirefox.failure.toStdString(), "");
    for (const FaultCase* fault : all) {
        Judge(*fault, chromium, "chromium");
    }
    Judge(*drawing, onFirefox, "firefox");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // for the image format plugins
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

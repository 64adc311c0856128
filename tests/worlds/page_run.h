#pragma once

// One run of Qorvelin's web page in a browser, played by web/play_page.mjs after a plan of the
// moments to look at, by the show's own marks (see there); its record comes back as every
// world's does. WebKitGTK plays on a private X display of its own.

#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>

#include <map>

#include "show_record.h"

struct PagePlan {
    QString engine;  // chromium, firefox or webkit
    QString query;   // of the page's address: "?exhibit", say
    QSize viewport{1280, 800};
    bool hideFonts = false;   // the browser sees no installed font
    bool touch = false;       // a touch screen
    bool site = false;        // the site served, played offline after a reload
    bool update = false;      // and a new build of it uploaded half, then whole
    bool lighthouse = false;  // and judged by Lighthouse first
    QSize screen;             // a window the size of the viewport on a screen this size (Chromium)
    QString name;             // of its frames' folder, where a test program plays several
    QJsonArray steps;
    QJsonArray faults;  // instead of steps: each a case of web/fault_sweep.mjs
};

// A step of the plan at `moment` ({mark, nth, at}), with the fields of `step`.
QJsonObject At(const Moment& moment, QJsonObject step = {});

// The steps of a whole show as every world's run takes it (kShowFrames, the pumps of the key
// wait counted, the key pressed, or the page tapped for it), with a world's own steps after the
// frame they are filed under, and `last` once the show is over.
QJsonArray WholeShowSteps(const std::map<QString, QJsonArray>& after, const QJsonObject& last,
                          const QString& press = "key");

ShowRecord PlayPage(const PagePlan& plan);

#pragma once

// One run of Qorvelin's web page in a browser, played by web/play_page.mjs after a plan of the
// moments to look at, by the show's own marks (see there); its record comes back as every
// world's does. WebKitGTK plays on a private X display of its own.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>

#include "show_record.h"

// A step of the plan at `moment` ({mark, nth, at}), with the fields of `step`.
QJsonObject At(const Moment& moment, QJsonObject step = {});

// The steps of a whole show as every world's run takes it (kShowFrames, the pumps of the key
// wait counted, the key pressed, or the page tapped for it), with a world's own steps after the
// frame they are filed under, and `last` once the show is over.
QJsonArray WholeShowSteps(const std::map<QString, QJsonArray>& after, const QJsonObject& last,
                          const QString& press = "key");

// Plays the page once after `plan`, as web/play_page.mjs reads it: {engine (chromium, firefox or
// webkit), query, width and height (1280 x 800 unless given), hideFonts, touch, site (true: the
// site served, played offline after a reload), update, lighthouse, screen {width, height} (a
// window on a screen that size, in Chromium), steps or faults}. `name` sets its frames' folder
// apart where a test program plays several.
ShowRecord PlayPage(QJsonObject plan, const QString& name = {});

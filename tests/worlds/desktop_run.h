#pragma once

// The whole show played once by the built program on a private desktop, as a class sees it:
// the program followed by its own marks, the frames of kShowFrames taken at their moments, the
// processor time of the key wait measured, the key pressed once the wait's frames are taken,
// and the end awaited. A world adds its own doings at named points of the run.

#include <QStringList>

#include <functional>
#include <map>

#include "display_session.h"
#include "show_program.h"
#include "show_record.h"

// A world's own doing in the run: it may take frames and note facts of its own; it returns why
// it failed, or nothing.
using Doing = std::function<QString(ShowProgram&, ShowRecord&)>;

// When a doing comes: once the frame of that name is taken, or "in the key wait", after the
// wait's frames and its processor time and before the key.
inline constexpr const char* kInTheKeyWait = "in the key wait";

// Facts: "title", "maximised", "client" and "screen" (areas), "keyWaitCpuShare" (of one core,
// over two seconds of the wait), "keyAt" (the key's moment), and of the end "ended", "crashed",
// "status", "stdout", "stderr", "exitAt".
ShowRecord PlayOnDesktop(DisplaySession& display, const std::map<QString, Doing>& doings = {},
                         const QStringList& environment = {});

// F11 in the key wait makes the window full screen, and a second F11 maximised again. Frame:
// "key wait full screen"; facts: "wentFullScreen", "fullScreenClient", "maximisedAgain",
// "clientAgain", "backFromFullScreenAt".
QString ToggleFullScreen(DisplaySession& display, ShowProgram& show, ShowRecord& record);

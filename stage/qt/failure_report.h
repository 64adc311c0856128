#pragma once

#include <QString>

#include <functional>

// Tells the user why the program cannot go on: one line "qorvelin: <message>" on stderr and,
// where someone sees the screen, a message box. `afterwards` runs from the event loop once the
// box has been closed, or at once where there is none.
void ReportFailure(const QString& message, const std::function<void()>& afterwards);

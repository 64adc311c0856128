#pragma once

#include <QMessageBox>
#include <QString>

// Tells the user why the program cannot go on: one line "qorvelin: <opening><what>)" on stderr,
// the opening one of stage/failure_words.h and `what` the error's own words, and, where someone
// sees the screen, a message box, which it returns, shown; the program ends once it has been
// closed (its finished signal). Where nobody sees the screen, it returns null.
QMessageBox* ReportFailure(const char* opening, const QString& what);

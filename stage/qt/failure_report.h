#pragma once

#include <QMessageBox>
#include <QString>

// Tells the user why the program cannot go on: one line "qorvelin: <message>" on stderr and,
// where someone sees the screen, a message box, which it returns, shown; the program ends once
// it has been closed (its finished signal). Where nobody sees the screen, it returns null.
QMessageBox* ReportFailure(const QString& message);

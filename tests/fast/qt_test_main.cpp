/*
 * Runs the Qt tests, on the offscreen platform unless one is set, with a UTF-8 locale chosen
 * before QApplication starts.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "stage/qt/utf8_locale.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    UseUtf8Locale();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

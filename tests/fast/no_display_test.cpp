// The program where it cannot open a display: one line on stderr that says so in Chinese and in
// English, and status 1, never a core dump; also from a terminal whose locale is C.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <string>

namespace {

QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    return environment;
}

void ExpectOneLineAndStatusOne(const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QORVELIN_PROGRAM, {});
    ASSERT_TRUE(program.waitForFinished(15000)) << "still running after 15 s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by a signal (an abort dumps core)";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.ends_with("\n")) << err;
    EXPECT_TRUE(
        err.starts_with("qorvelin: 無法開啟畫面，請在桌面上啟動 Qorvelin (cannot open the display"))
        << err;
}

TEST(NoDisplay, WithoutAnySessionSaysSoInOneLineAndEndsWithStatusOne) {
    ExpectOneLineAndStatusOne(WithoutDisplay());
}

// The program picks a UTF-8 encoding for itself, without a word about it.
TEST(NoDisplay, WithADisplayNobodyServesInTheCLocaleSaysSoInOneLine) {
    if (QFile::exists("/tmp/.X11-unix/X79") || QFile::exists("/tmp/.X79-lock")) {
        GTEST_SKIP() << "an X server holds :79";
    }
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert("DISPLAY", ":79");
    environment.insert("LC_ALL", "C");
    ExpectOneLineAndStatusOne(environment);
}

}  // namespace

// What a browser that lets the test watch the page before it loads shows of it: the key wait
// costs nothing, and the page asks for nothing and says nothing is wrong.

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cstdio>

#include "this_run.h"

namespace {

using TheTracedPage = OnThisRun;

// A pump with nothing new to show waits for a key: in two seconds of the wait, none returns.
TEST_F(TheTracedPage, WaitsForTheKeyWithoutPolling) {
    const QJsonValue pumps = run.facts["quiet"]["key wait"];
    ASSERT_TRUE(pumps.isDouble()) << "the page's pumps could not be counted";
    std::printf("Measured: %d pumps in two seconds of the key wait\n", pumps.toInt());
    EXPECT_EQ(pumps.toInt(), 0) << "the show polls while it waits for the key";
}

// The page carries all it needs: from a file no request goes out, blocked or not, and from its
// site nothing but the site's own files. Nothing goes wrong in its console.
TEST_F(TheTracedPage, AsksForNothingAndSaysNothingIsWrong) {
    QStringList requests;
    for (const char* asked : {"requests", "resources"}) {
        for (const QJsonValue request : run.facts[asked].toArray()) {
            requests << request.toString();
        }
    }
    const QString site = run.facts["siteAddress"].toString();
    if (site.isEmpty()) {
        EXPECT_TRUE(requests.isEmpty()) << qPrintable(requests.join(", "));
    }
    for (const QString& request : requests) {
        EXPECT_TRUE(request.startsWith(site)) << qPrintable(request);
    }
    QStringList errors;
    for (const QJsonValue error : run.facts["consoleErrors"].toArray()) {
        errors << error.toString();
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join("\n"));
}

}  // namespace

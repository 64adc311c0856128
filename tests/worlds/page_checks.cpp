// What every browser shows of the page, judged on its one run: titled as the program's window,
// in Traditional Chinese as written in Taiwan, with the program's icon; the pointer out of the
// way once the mouse stands still; and what a link to it shows in a chat.

#include <gtest/gtest.h>

#include <QJsonObject>

#include "this_run.h"

namespace {

TEST(ThePage, IsTitledQorvelinInTaiwanChineseWithTheProgramsIcon) {
    const ShowRecord& run = ThisRun();
    ASSERT_EQ(run.failure.toStdString(), "");
    EXPECT_EQ(run.facts["title"].toString().toStdString(), "Qorvelin");
    EXPECT_EQ(run.facts["language"].toString().toStdString(), "zh-Hant-TW");
    EXPECT_EQ(run.facts["icon"].toString().toStdString(), "data:image/png;base64,");
    EXPECT_EQ(run.facts["values"]["pointer"].toString().toStdString(), "none")
        << "the pointer still shows after the mouse stood still";
}

// A link shared in a class chat or on a school's page shows a card: the title, a line in Chinese
// that says what it is (the same that search engines read), and a picture of the show, which a
// card takes only from a whole address.
TEST(ThePage, TellsALinkCardWhatItIsInChinese) {
    const QJsonObject card = ThisRun().facts["linkCard"].toObject();
    const QString description = card["description"].toString();
    EXPECT_TRUE(description.contains("撲克牌") && description.contains("注意力"))
        << description.toStdString();
    EXPECT_EQ(card["og:description"].toString(), description);
    EXPECT_EQ(card["og:title"].toString().toStdString(), "Qorvelin");
    EXPECT_EQ(card["og:locale"].toString().toStdString(), "zh_TW");
    EXPECT_EQ(card["og:image"].toString().toStdString(),
              "https://qorvelin.github.io/qorvelin/preview.png");
    EXPECT_EQ(card["og:image:width"].toString().toStdString(), "1200");
    EXPECT_EQ(card["og:image:height"].toString().toStdString(), "630");
    EXPECT_FALSE(card["og:image:alt"].toString().isEmpty());
    EXPECT_EQ(card["twitter:card"].toString().toStdString(), "summary_large_image");
}

}  // namespace

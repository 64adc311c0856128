// The page in Chromium, played once from its file with no fonts in sight, as a screen reader
// reads it, with a query in its address of a kind it does not know (with which it plays as
// without one). At the end the replay button is offered; the button beside it shows the
// debrief, and Enter plays the show again. Then the browser plays the show's video.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "frames.h"
#include "page_run.h"
#include "pixels.h"
#include "show/debrief_words.h"
#include "show/show_script.h"
#include "stage/slot_card.h"
#include "this_run.h"

namespace {

ShowRecord PlayInChromium() {
    QJsonObject plan{{"engine", "chromium"},
                     {"query", "?lesson=attention"},
                     {"hideFonts", true},
                     {"video", QORVELIN_VIDEO}};
    const auto value = [](const char* name, const char* expression) {
        return QJsonObject{{"value", name}, {"expression", expression}};
    };
    plan["steps"] = WholeShowSteps(
        {{kBeforeFirstTick, {At({"load", 0, 400}, {{"axe", "the empty page"}})}},
         {"first row",
          {value("spoken", "document.getElementById('spoken').textContent"),
           value("card names",
                 "[...document.querySelectorAll('.card:not([hidden])')]"
                 ".map(card => card.getAttribute('aria-label'))"),
           At(Said(11, 400), {{"axe", "the middle of the show"}})}}},
        {{"replay", "replay"}, {"axe", "the replay button"}, {"debrief", "debrief"}});
    return PlayPage(plan);
}

using InChromium = OnThisRun;

// A screen reader hears each typed line once it is complete, and the cards of the row that
// shows, left to right, each by its colour, rank and suit. None of it shows on the page: the
// frames that every world's checks judge hold nothing else.
TEST_F(InChromium, AScreenReaderHearsTheLinesAndTheCardsOfTheRow) {
    const QJsonObject values = run.facts["values"].toObject();
    EXPECT_EQ(values["spoken"].toString(), QString::fromStdU16String(ShowMessages().at(11)));
    const QImage& row = run.FrameOf("first row").image;
    const std::vector<QRect> cards = Cards(row);
    const QJsonArray names = values["card names"].toArray();
    ASSERT_EQ(cards.size(), 6U);
    ASSERT_EQ(names.size(), 6);
    for (std::size_t k = 0; k < cards.size(); ++k) {
        const int slot = SlotShownIn(row, cards[k]);
        ASSERT_GE(slot, 0) << "card " << k << " is none of the card images";
        EXPECT_EQ(names[static_cast<qsizetype>(k)].toString(),
                  QString::fromStdString(SpokenName(SlotCard::Of(slot))))
            << "card " << k;
    }
}

// In the debrief a screen reader hears two lists named after the rows, of the six cards of each
// row that played, named as the page names a card while it shows.
TEST_F(InChromium, AScreenReaderHearsTheDebriefAsTwoListsOfTheRowsCards) {
    const QJsonArray lists = run.facts["debriefLists"].toArray();
    ASSERT_EQ(lists.size(), 2) << "a screen reader hears no two lists";
    const QString names[] = {QString::fromStdU16String(kFirstRowWords),
                             QString::fromStdU16String(kSecondRowWords)};
    const char* rows[] = {"first row", "second row"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(rows[row]);
        const QImage& played = run.FrameOf(rows[row]).image;
        QJsonArray cards;
        for (const QRect& card : Cards(played)) {
            cards.append(
                QString::fromStdString(SpokenName(SlotCard::Of(SlotShownIn(played, card)))));
        }
        EXPECT_EQ(lists[row]["name"].toString(), names[row]);
        EXPECT_EQ(lists[row]["items"].toArray(), cards);
    }
}

// axe-core finds nothing that keeps a reader out: on the empty page, in the middle of the show,
// when the replay button is offered and in the debrief; Lighthouse finds the debrief accessible
// and well made.
TEST_F(InChromium, NothingKeepsAReaderOut) {
    const QJsonObject axe = run.facts["axe"].toObject();
    for (const char* moment :
         {"the empty page", "the middle of the show", "the replay button", "debrief"}) {
        ASSERT_TRUE(axe.contains(moment)) << moment << ": axe-core did not run";
        EXPECT_TRUE(axe[moment].toArray().isEmpty())
            << moment << ": " << QJsonDocument(axe[moment].toArray()).toJson().constData();
    }
    const QJsonObject lighthouse = run.facts["debriefLighthouse"].toObject();
    const QJsonObject scores = lighthouse["scores"].toObject();
    const QString failed = QJsonDocument(lighthouse["failed"].toArray()).toJson();
    EXPECT_EQ(scores["accessibility"].toDouble(), 1.0) << qPrintable(failed);
    EXPECT_EQ(scores["best-practices"].toDouble(), 1.0) << qPrintable(failed);
}

// A page cannot close its window: at the end a button offers the show again, drawn in the show's
// own face under its last lines, and pressed it starts a new run from the empty page.
TEST_F(InChromium, AtTheEndOneButtonPlaysTheShowAgain) {
    const QImage& offered = run.FrameOf("replay offered").image;
    ASSERT_FALSE(offered.isNull());
    const QRect middle(offered.rect().center() - QPoint(150, 60), QSize(300, 120));
    const Ink button = InkIn(offered, middle);
    EXPECT_GT(button.pixels, 5000) << "no button in the middle of the page";
    EXPECT_GT(CountPixels(offered, button.box, [](QRgb p) { return qGray(p) > 200; }), 200)
        << "the button has no label";
    ExpectLine(offered, 40, 253, 29);
    EXPECT_FALSE(run.facts["debriefByItself"].toBool())
        << "the page took its address for an exhibit's";
    ASSERT_GE(run.facts["replayedAt"].toDouble(-1), 0) << "the button did not play it again";
    const QImage& again = run.FrameOf("replay again").image;
    ASSERT_FALSE(again.isNull());
    ExpectEmptyInWindowColour(again);
}

// The video, made for slides and class pages, plays in the browser, as the page itself does.
TEST_F(InChromium, PlaysTheShowsVideo) {
    const QJsonObject video = run.facts["video"].toObject();
    ASSERT_FALSE(video.isEmpty()) << "the video was not opened: " << QORVELIN_VIDEO;
    EXPECT_TRUE(video["error"].isNull()) << video["error"].toString().toStdString();
    EXPECT_EQ(video["width"].toInt(), 1920);
    EXPECT_EQ(video["height"].toInt(), 1080);
    EXPECT_NEAR(video["duration"].toDouble(), 97.88, 0.05);
    EXPECT_GT(video["playedTo"].toDouble(), 1);
}

}  // namespace

const ShowRecord& ThisRun() {
    static const ShowRecord run = PlayInChromium();
    return run;
}

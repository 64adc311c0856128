#pragma once

// One real run of the show, in any world (the program on a desktop, the page in a browser): what
// the show marked (stage/stage_trace.h), the frames taken at named moments, what else the run
// saw, and why it could not be recorded, if it could not. Moments are ms after the show's load
// mark. The checks judge the record; a world's run makes it.

#include <QImage>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// What the window or the page showed, its client area or viewport, and when it was taken.
struct Frame {
    QImage image;
    double at = -1;
};

struct Mark {
    QString name;  // "load", "tick", "said", "key", "cards", "end", ...
    double at;
    // Of "tick", "said", "key" and "end", the ms the show had given up by then; of "cards", how
    // many showed.
    int detail;
};

struct ShowRecord {
    QString failure;  // why the run could not be recorded; empty when it was
    std::vector<Mark> marks;
    std::map<QString, Frame> frames;
    // What the world saw besides, by name: its title, whether it was maximised, ...
    QJsonObject facts;

    // The `nth` mark named `name`, counting from 0.
    std::optional<Mark> MarkOf(const QString& name, int nth = 0) const;
    // The moments of every mark named `name`.
    std::vector<double> Marks(const QString& name) const;
    // The frame of that name, or one without an image.
    const Frame& FrameOf(const QString& name) const;
    // The spans, [from, until], in which nobody saw the show (a page hidden behind another tab).
    std::vector<std::pair<double, double>> Unseen() const;
    QRect Area(const QString& fact) const;  // a fact that is [x, y, width, height]
};

// The `nth` of `marks` named `name`, counting from 0.
std::optional<Mark> NthMark(const std::vector<Mark>& marks, const QString& name, int nth = 0);

// The record of a run that could not be recorded, and why.
ShowRecord Failed(const QString& why);

// A moment of the run: `after` ms after the `nth` mark named `mark`.
struct Moment {
    const char* mark;
    int nth;
    double after = 0;
};

// The cards' marks, as the show brings the rows and takes them away: the key wait begins as
// the first row leaves the screen.
inline constexpr Moment kFirstRowShown{"cards", 0};
inline constexpr Moment kKeyWaitBegins{"cards", 1};
inline constexpr Moment kSecondRowShown{"cards", 2};
constexpr Moment Step(int step, double after = 0) {
    return {"tick", step, after};
}
// Once the show has typed line `line` of its messages (ShowMessages(), from 0, the opening's):
// step n's line for n from 1 to 13.
constexpr Moment Said(int line, double after = 0) {
    return {"said", line, after};
}
constexpr Moment After(Moment moment, double ms) {
    return {moment.mark, moment.nth, moment.after + ms};
}

// The frames every world's run takes, in the order they come. The first comes as soon as the
// window or the page is there, before the first tick; the rest when the show has drawn what
// they look at and holds it: a line faded in, a row in the pause in which it comes and under
// the next step's line, the request of the key wait twice a second apart, the last lines.
struct NamedMoment {
    const char* name;
    Moment moment;
};
inline const NamedMoment kShowFrames[] = {
    {"faded line", Said(3, 300)},                     // held 3000 after it is typed
    {"first row shown", After(kFirstRowShown, 300)},  // in the row's pause of 3000
    {"first row", Said(11, 300)},                     // held 1500 over the row
    {"key wait", After(kKeyWaitBegins, 600)},
    {"key wait later", After(kKeyWaitBegins, 1600)},
    {"second row shown", After(kSecondRowShown, 300)},  // in the row's pause of 6000
    {"second row", After(kSecondRowShown, 3000)},
    {"last lines", Said(20, 1000)},  // held 6320 until the end
};
inline constexpr const char* kBeforeFirstTick = "before first tick";
inline constexpr const char* kLastFrameOfTheKeyWait = "key wait later";
// The key that ends the wait, once the frames of the wait are taken and two seconds after them
// have shown what the wait costs, or later where a world does more in the wait.
inline constexpr Moment kKeyPress = After(kKeyWaitBegins, 4000);

// How far a real run's moments may stray from the show's timeline (bench/show_timeline.json),
// once the time that the show gave up to a busy machine is taken off, in ms: the lag it carries
// without giving it up, and how late the machine lets the marks be written.
inline constexpr double kOnTimeWithin = 100;
// A busy machine makes the show give up time: not more than a fifth of it.
inline constexpr double kMostGivenUp = 15000;
// How far what is no moment of the show's own may stray, in ms: the program's exit after its
// show, a page's timer. A correct world is never earlier than it should be by more than the
// measuring error; when the machine is busy it can only be later.
inline constexpr double kEarly = 400;
inline constexpr double kLate = 2000;

/*
 * Looks up marks, frames and facts in a ShowRecord. NthMark is also what ShowProgram uses to
 * search its live marks.
 */
#include "show_record.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

std::optional<Mark> NthMark(const std::vector<Mark>& marks, const QString& name, int nth) {
    const auto found = std::find_if(marks.begin(), marks.end(), [&](const Mark& mark) {
        // nth is decremented only on matching names, so the match reached when it hits 0 is the
        // one returned. For example, nth 2 finds the third tick.
        return mark.name == name && nth-- == 0;
    });
    return found == marks.end() ? std::nullopt : std::optional(*found);
}

std::optional<Mark> ShowRecord::MarkOf(const QString& name, int nth) const {
    return NthMark(marks, name, nth);
}

std::vector<double> ShowRecord::Marks(const QString& name) const {
    std::vector<double> moments;
    for (const Mark& mark : marks) {
        if (mark.name == name) {
            moments.push_back(mark.at);
        }
    }
    return moments;
}

const Frame& ShowRecord::FrameOf(const QString& name) const {
    // A lasting empty frame, with a null image and at -1, returned when the name is missing.
    static const Frame none;
    const auto found = frames.find(name);
    return found == frames.end() ? none : found->second;
}

std::vector<std::pair<double, double>> ShowRecord::Unseen() const {
    std::vector<std::pair<double, double>> spans;
    // Each value of hidden is an object holding from and until; its keys are not used.
    const QJsonObject hidden = facts["hidden"].toObject();
    std::transform(hidden.begin(), hidden.end(), std::back_inserter(spans),
                   [](const QJsonValue& span) {
                       return std::pair(span["from"].toDouble(), span["until"].toDouble());
                   });
    return spans;
}

QRect ShowRecord::Area(const QString& fact) const {
    const QJsonArray area = facts[fact].toArray();
    // Anything other than a four-element array gives an empty QRect.
    return area.size() == 4
               ? QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())
               : QRect();
}

ShowRecord Failed(const QString& why) {
    ShowRecord record;
    record.failure = why;
    return record;
}

#include "show_record.h"

#include <QJsonArray>

std::optional<double> ShowRecord::MarkAt(const QString& name, int nth) const {
    const std::optional<Mark> mark = MarkOf(name, nth);
    return mark ? std::optional(mark->at) : std::nullopt;
}

std::optional<Mark> ShowRecord::MarkOf(const QString& name, int nth) const {
    for (const Mark& mark : marks) {
        if (mark.name == name && nth-- == 0) {
            return mark;
        }
    }
    return std::nullopt;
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
    static const Frame none;
    const auto found = frames.find(name);
    return found == frames.end() ? none : found->second;
}

std::vector<std::pair<double, double>> ShowRecord::Unseen() const {
    std::vector<std::pair<double, double>> spans;
    const QJsonObject hidden = facts["hidden"].toObject();
    for (const QJsonValue span : hidden) {
        spans.emplace_back(span["from"].toDouble(), span["until"].toDouble());
    }
    return spans;
}

QRect ShowRecord::Area(const QString& fact) const {
    const QJsonArray area = facts[fact].toArray();
    return area.size() == 4
               ? QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt())
               : QRect();
}

ShowRecord Failed(const QString& why) {
    ShowRecord record;
    record.failure = why;
    return record;
}

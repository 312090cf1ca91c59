/*
 * Locates numbered headings in cleaned lines and cuts the text between consecutive headings into
 * answers. findMarkers must run first, because answerText reads only the headings it found.
 */
#include "Questionnaire/QuestionAnswers.h"

#include <limits>

#include "Questionnaire/LineCleaning.h"

std::optional<std::int64_t> questionNumber(const QString &line) {
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9') ++digits;
    // Needs at least one digit followed by a full stop, so "12" alone or "12) Name" give none.
    if (digits == 0 || digits >= line.size() || line[digits] != u'.') return std::nullopt;
    bool ok = false;
    const qlonglong value = line.left(digits).toLongLong(&ok);
    // toLongLong fails when the digits exceed the 64-bit range, for example twenty nines in a row.
    if (!ok) return std::nullopt;
    return std::int64_t(value);
}

std::map<std::int64_t, qsizetype> findMarkers(const QStringList &lines, std::int64_t count) {
    std::map<std::int64_t, qsizetype> markers;
    std::int64_t expected = 1;
    qsizetype start = 0;
    while (true) {
        qsizetype found = -1;
        for (qsizetype j = start; j < lines.size(); ++j) {
            if (questionNumber(lines[j]) == expected) {
                found = j;
                break;
            }
        }
        if (found < 0) break;
        markers[expected] = found;
        if (expected == std::numeric_limits<std::int64_t>::max()) break;
        ++expected;
        // The limit is checked only after a heading is recorded, so number 1 is still searched and
        // kept when count is zero or less.
        if (expected > count) break;
        start = found + 1;
    }
    return markers;
}

QString answerText(const QStringList &lines, const std::map<std::int64_t, qsizetype> &markers,
                   std::int64_t number, const QSet<QString> &skip) {
    auto heading = markers.find(number);
    if (heading == markers.end()) return {};
    const qsizetype begin = heading->second + 1;
    qsizetype end = lines.size();
    // Guards number + 1 against overflow; the last found question's answer runs to the end of the
    // lines.
    if (number < std::numeric_limits<std::int64_t>::max())
        if (auto next = markers.find(number + 1); next != markers.end()) end = next->second;
    if (begin >= end) return {};
    QStringList parts;
    for (qsizetype i = begin; i < end; ++i)
        if (!skip.contains(lines[i])) parts.push_back(lines[i]);
    const QString answer = trimSpacesAndTabs(parts.join(u' '));
    if (answer == QLatin1String("No answer provided.") || answer == QLatin1String("No answer provided")) return {};
    return answer;
}

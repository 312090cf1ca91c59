#pragma once
// Finding the numbered question headings ("1.", "2.", …) in the cleaned lines of an export and
// reading the free-text answer below each one.
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

// The number of a heading line: the ASCII digits at its start when a full stop follows them
// ("12. Name" -> 12). None otherwise, and when the digits do not fit a signed 64-bit integer.
std::optional<std::int64_t> questionNumber(const QString &line);

// Question number -> index of its heading line, for the numbers 1 to `count` in order. Each number
// is searched after the heading of the one before; once a number is not found, no later number
// gets a heading.
std::map<std::int64_t, qsizetype> findMarkers(const QStringList &lines, std::int64_t count);

// The answer of question `number`: the lines after its heading up to the next question's heading
// (or the end), without the lines that equal an entry of `skip`, joined with single spaces and
// trimmed of spaces and tabs. Empty when the question has no heading, or when the answer reads
// "No answer provided" (with or without a full stop).
QString answerText(const QStringList &lines, const std::map<std::int64_t, qsizetype> &markers,
                   std::int64_t number, const QSet<QString> &skip);

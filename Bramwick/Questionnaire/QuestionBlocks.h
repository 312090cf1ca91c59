#pragma once
// The numbered questions of an export: the heading lines "1.", "2.", … in order, each with the
// lines below it up to the next heading.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Questionnaire/ExportLine.h"

// The number of a heading line: the ASCII digits at its start when a full stop follows them
// ("12. Name" -> 12). None otherwise, and when the digits do not fit a signed 64-bit integer.
std::optional<std::int64_t> questionNumber(const QString &line);

struct QuestionBlock {
    std::int64_t number = 0;
    qsizetype heading = 0;  // index of the heading line
    qsizetype end = 0;      // index after the block's last line (the next heading, or the end)

    bool operator==(const QuestionBlock &) const = default;
};

// The questions numbered 1 to at most `limit`, in order: each number is searched after the
// heading of the one before, and once a number is not found no later number gets a heading.
// A heading after the first must be set like the first (same weight, size and colour), so that a
// numbered line in a client's answer ("2. Montreal") is not taken for the next question; lines
// without a known style (plain text) are all alike.
std::vector<QuestionBlock> questionBlocks(const std::vector<ExportLine> &lines, std::int64_t limit);

/*
 * Splits the cleaned export into consecutive question blocks by scanning forward for each next
 * number. Each new heading closes the block before it.
 */
#include "Questionnaire/QuestionBlocks.h"

#include <limits>

std::optional<std::int64_t> questionNumber(const QString &line) {
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9') ++digits;
    if (digits == 0 || digits >= line.size() || line[digits] != u'.') return std::nullopt;
    bool ok = false;
    const qlonglong value = line.left(digits).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::int64_t(value);
}

std::vector<QuestionBlock> questionBlocks(const std::vector<ExportLine> &lines, std::int64_t limit) {
    std::vector<QuestionBlock> blocks;
    std::int64_t expected = 1;
    qsizetype start = 0;
    const qsizetype count = qsizetype(lines.size());
    // The blocks.empty() test makes question 1 be searched even when limit is below 1.
    while (expected <= limit || blocks.empty()) {
        qsizetype found = -1;
        for (qsizetype j = start; j < count; ++j) {
            if (questionNumber(lines[size_t(j)].text) != expected) continue;
            // The style is compared with the first heading, not the previous one, so every later
            // heading must match the first.
            if (!blocks.empty() && !sameStyle(lines[size_t(j)].style, lines[size_t(blocks.front().heading)].style))
                continue;
            found = j;
            break;
        }
        if (found < 0) break;
        if (!blocks.empty()) blocks.back().end = found;
        // A new block ends at count until the next heading is found: headings at 0 and 5 in 9
        // lines give blocks ending at 5 and 9.
        blocks.push_back({expected, found, count});
        if (expected == std::numeric_limits<std::int64_t>::max()) break;
        ++expected;
        start = found + 1;
    }
    return blocks;
}

/*
 * Gives a form field its short labels. questionText first looks the field's path up in a path
 * table. Otherwise it strips the number and row from the form's question with questionWords and
 * looks up the remaining words in a words table, then prefixes telephone-part labels with the
 * question they belong to. Both lookup maps are built once from the tables on the first call.
 * sectionTitle and questionHeadline format part headings and a question's headline.
 */
#include "Forms/QuestionWords.h"

#include <unordered_map>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void skipSpaces(std::string_view s, size_t &at) {
    while (at < s.size() && s[at] == ' ') ++at;
}

// Moves past `word` at `at` (then spaces); false, and `at` unchanged, when it is not there.
bool skipWord(std::string_view s, size_t &at, std::string_view word) {
    if (s.substr(at, word.size()) != word) return false;
    at += word.size();
    skipSpaces(s, at);
    return true;
}

bool skipNumber(std::string_view s, size_t &at) {
    size_t i = at;
    while (i < s.size() && isDigit(s[i]) && i - at < 4) ++i;
    if (i == at) return false;
    at = i;
    skipSpaces(s, at);
    return true;
}

// The part letter of a question number ("8 B"), not a word of the question ("2 I want").
void skipPart(std::string_view s, size_t &at) {
    if (at >= s.size() || !isLetter(s[at])) return;
    const char after = at + 1 < s.size() ? s[at + 1] : ' ';
    if (after != ' ' && after != '.' && after != ':' && after != ')') return;
    size_t next = at + 1;
    skipSpaces(s, next);
    if (after == ' ' && next < s.size() && s[next] >= 'a' && s[next] <= 'z') return;
    at = at + 1;
}

void skipPunctuation(std::string_view s, size_t &at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '.' || s[at] == ':' || s[at] == ')')) ++at;
}

// A numbered thing at `at` ("Row 2", "Record 1"): skipped with what follows it.
bool skipCounted(std::string_view s, size_t &at, std::string_view word) {
    // Works on a copy so that a word with no number after it, like a bare "Row", leaves at
    // unchanged.
    size_t i = at;
    if (!skipWord(s, i, word) || !skipNumber(s, i)) return false;
    at = i;
    skipPunctuation(s, at);
    return true;
}

}  // namespace

std::string questionWords(std::string_view asked) {
    size_t at = 0;
    // "1d. Have you taken ...".
    {
        size_t i = 0;
        // For "1d. Have", the number stops at "d" and the next character is ".", so the words
        // start two characters past the number, and this shape returns at once.
        if (skipNumber(asked, i) && i < asked.size() && isLetter(asked[i]) && i + 1 < asked.size() &&
            (asked[i + 1] == '.' || asked[i + 1] == ')')) {
            at = i + 2;
            skipSpaces(asked, at);
            return std::string(asked.substr(at));
        }
    }
    // "Personal Details Section " before the first question of a part.
    if (size_t section = asked.substr(0, 60).find(" Section"); section != std::string_view::npos) {
        bool words = section > 0;
        for (size_t i = 0; i < section; ++i)
            if (!isLetter(asked[i]) && asked[i] != ' ' && asked[i] != '/' && asked[i] != '-') words = false;
        if (words) {
            at = section + 8;
            skipPunctuation(asked, at);
        }
    }
    {
        size_t i = at;
        // The optional "Employment " is consumed only when a counted "Record" follows, because i
        // is dropped otherwise.
        skipWord(asked, i, "Employment ");
        if (skipCounted(asked, i, "Record")) at = i;
    }
    {
        size_t i = at;
        // For "Question 8 B Row 1 Country.", this step consumes the number and the part letter,
        // leaving at on "Row", which the step below removes.
        if (skipWord(asked, i, "Question") && skipNumber(asked, i)) {
            skipPart(asked, i);
            skipPunctuation(asked, i);
            at = i;
        }
    }
    // A row is tried before a record, and only one of them is removed.
    if (!skipCounted(asked, at, "Row")) skipCounted(asked, at, "Record");
    skipPunctuation(asked, at);
    return std::string(asked.substr(at));
}

QuestionText questionText(const BWFieldSpec &spec) {
    static const auto byWords = [] {
        std::unordered_map<std::string_view, const question_words::WordsEntry *> map;
        for (const auto &e : question_words::wordsTable()) map.emplace(e.words, &e);
        return map;
    }();
    static const auto byPath = [] {
        std::unordered_map<std::string_view, const question_words::PathEntry *> map;
        for (const auto &e : question_words::pathTable()) map.emplace(e.path, &e);
        return map;
    }();
    QuestionText text;
    text.number = spec.number;
    text.row = spec.row;
    text.asked = spec.asked;
    // A path entry overrides the field's number and row and ends the lookup, so the telephone
    // prefixing below applies only to words-table labels.
    if (auto it = byPath.find(spec.path); it != byPath.end()) {
        text.number = it->second->number;
        text.row = it->second->row;
        text.zh = it->second->zh;
        text.en = it->second->en;
        return text;
    }
    if (auto it = byWords.find(questionWords(spec.asked)); it != byWords.end()) {
        text.zh = it->second->zh;
        text.en = it->second->en;
    }
    // The parts of a telephone number are worded alike for the telephone, the alternate one and
    // the fax: the question they belong to names them.
    for (const auto &b : question_words::blockTable())
        if (spec.section == b.section && text.number == b.number && text.known() &&
            text.zh.find(b.zh) == std::string::npos) {
            // Only labels found in a table get the prefix, and not when the Chinese label already
            // contains the question's name, which keeps it from doubling.
            text.zh = std::string(b.zh) + " " + text.zh;
            text.en = std::string(b.en) + ": " + text.en;
        }
    return text;
}

SectionTitle sectionTitle(const std::string &heading) {
    for (const auto &e : question_words::sectionTable())
        if (heading == e.heading) return {e.zh, e.en};
    // With no table entry, the raw heading serves as both titles.
    return {heading, heading};
}

std::string questionHeadline(const QuestionText &text) {
    std::string out = text.number;
    // An empty number adds no leading blank, and row 0 adds no row suffix.
    if (!out.empty()) out += ' ';
    out += text.zh;
    if (text.row > 0) out += " 第" + std::to_string(text.row) + "行";
    return out;
}

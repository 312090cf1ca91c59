#pragma once
// A question of an official form as the application shows it: its number as the form prints it,
// a short Chinese and a short English label, its row in a table, and the form's whole question for
// a tool tip; and the heading of each part of a form in both languages. The labels come from a
// table keyed by the form's own words for the question (its assist text, less the number).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EngineClient/BWRecords.h"

struct QuestionText {
    std::string number;  // "8B"; empty where the form prints none
    int row = 0;         // the row of a table, 1 on; 0 outside tables
    std::string zh, en;  // the short labels; empty when the table lacks the question
    std::string asked;   // the form's whole question
    bool known() const { return !zh.empty(); }
};

struct SectionTitle {
    std::string zh, en;
};

// The question's words without its number and row ("Question 8 B Row 1 Country. If ..." gives
// "Country. If ..."): the key of the labels table.
std::string questionWords(std::string_view asked);

QuestionText questionText(const BWFieldSpec &spec);

// The title of a part of the form; the heading itself in both places when the table lacks it.
SectionTitle sectionTitle(const std::string &heading);

// "8B 曾居住国家 第1行": number, Chinese label and row.
std::string questionHeadline(const QuestionText &text);

namespace question_words {
struct WordsEntry {
    const char *words, *zh, *en;
};
struct PathEntry {
    const char *path, *number;
    int row;
    const char *zh, *en;
};
struct SectionEntry {
    const char *heading, *zh, *en;
};
const std::vector<WordsEntry> &wordsTable();
const std::vector<PathEntry> &pathTable();
const std::vector<SectionEntry> &sectionTable();
// A numbered question whose parts the form words alike elsewhere (the telephone's area code).
struct BlockEntry {
    const char *section, *number, *zh, *en;
};
const std::vector<BlockEntry> &blockTable();
}  // namespace question_words

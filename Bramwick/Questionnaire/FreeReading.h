#pragma once
// Reading an export without a template: every numbered question as printed. Below its heading, the
// lines set as part of the question (a bold continuation of the title, a smaller or lighter
// subtitle such as the English question) join the question; then either options, when marks are
// printed beside lines (the chosen ones are the answer), or the text answer. Bold lines at the end
// of a block are the next section's title; the first section's title is the last bold line before
// the first question.
#include <vector>

#include "Questionnaire/ExportLine.h"
#include "Questionnaire/QuestionBlocks.h"
#include "Questionnaire/Questionnaire.h"

// The record a question asking for the respondent's own name maps to.
inline constexpr const char *kNameRecord = "name";

// One item per block. `marksDrawn`: whether the export prints option marks anywhere; when it does
// not (a converter dropped them), a text answer of several lines may be a list of options and is
// left for the consultant to confirm.
std::vector<QItem> itemsWithoutTemplate(const std::vector<ExportLine> &lines, const std::vector<QuestionBlock> &blocks,
                                        bool marksDrawn);

// Whether a printed question asks for the respondent's own name ("姓名…", "Full name…", "Your
// name…"), not someone else's ("配偶的姓名", "Children: names").
bool asksForOwnName(const QString &questionZH, const QString &questionEN);

#pragma once
// Reading an export against a template: one item per template question, from the block of the
// question's number. A free-text question's answer is the text below its heading (the question's
// own lines, and the lines the template lists as printed by the form, left out). A choice
// question's answer is the template's option for each option marked chosen; it stays for the
// consultant to confirm when the marks cannot tell (none drawn, one unclear, an option without a
// mark, nothing or more than a single choice allows chosen, a chosen option not among the
// template's).
#include <vector>

#include "Questionnaire/ExportLine.h"
#include "Questionnaire/QTemplate.h"
#include "Questionnaire/QuestionBlocks.h"
#include "Questionnaire/Questionnaire.h"

// A template kind whose question allows several options chosen; any other kind but "text" allows
// one.
inline constexpr const char *kMultipleChoiceKind = "multi";

std::vector<QItem> itemsFromTemplate(const QTemplate &questionTemplate, const std::vector<ExportLine> &lines,
                                     const std::vector<QuestionBlock> &blocks);

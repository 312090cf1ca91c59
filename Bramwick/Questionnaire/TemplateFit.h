#pragma once
// Whether an export is the questionnaire a template describes: as many numbered questions as the
// template has, and each printed question (its heading and the lines below it) beginning with the
// Chinese or the English words of the template's question of that number.
#include <QString>
#include <optional>
#include <vector>

#include "Questionnaire/ExportLine.h"
#include "Questionnaire/QTemplate.h"
#include "Questionnaire/QuestionBlocks.h"

// Nothing when the template fits; else the first difference, for the consultant:
// "问卷有 12 题，模板有 31 题" or "第 4 题「目前在加拿大的身份」与模板的「护照号码及有效期」不同".
std::optional<QString> templateDifference(const QTemplate &questionTemplate, const std::vector<ExportLine> &lines,
                                          const std::vector<QuestionBlock> &blocks);

/*
 * The template and the export are held side by side by position. The counts must match first; then
 * the k-th block is checked against the k-th template question, and the first one that differs
 * gives the message.
 */
#include "Questionnaire/TemplateFit.h"

#include <QStringList>

#include "Questionnaire/QuestionText.h"

namespace {

// How many lines below a heading may still hold its question (a wrapped title, the other
// language's line).
constexpr qsizetype kQuestionLines = 3;

}  // namespace

std::optional<QString> templateDifference(const QTemplate &questionTemplate, const std::vector<ExportLine> &lines,
                                          const std::vector<QuestionBlock> &blocks) {
    if (blocks.size() != questionTemplate.items.size())
        return QStringLiteral("问卷有 %1 题，模板有 %2 题").arg(blocks.size()).arg(questionTemplate.items.size());
    for (size_t k = 0; k < blocks.size(); ++k) {
        const QuestionBlock &b = blocks[k];
        const QTemplateItem &t = questionTemplate.items[k];
        QStringList printed{headingQuestion(lines[size_t(b.heading)].text)};
        for (qsizetype i = b.heading + 1; i < b.end && i <= b.heading + kQuestionLines; ++i) {
            if (lines[size_t(i)].mark != BWMark::none) break;
            printed.push_back(lines[size_t(i)].text);
        }
        const QString zh = QString::fromStdString(t.questionZH), en = QString::fromStdString(t.questionEN);
        // Both the number and the printed words must agree; either language's words are enough.
        if (t.marker != b.number || !(beginsWithQuestion(printed, zh) || beginsWithQuestion(printed, en)))
            return QStringLiteral("第 %1 题「%2」与模板的「%3」不同")
                .arg(b.number)
                .arg(printed.front(), zh.isEmpty() ? en : zh);
    }
    return std::nullopt;
}

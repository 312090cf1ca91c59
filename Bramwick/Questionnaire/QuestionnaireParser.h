#pragma once
// Reads a client's questionnaire from the PDF that Microsoft Forms exports of a filled response,
// against a shipped template: one item per template question. Free-text questions get the text
// found below their numbered heading (status ok, also when empty); every other kind gets no answer
// and needsConfirm, because the export's text does not show which option was chosen.
// Synchronous and stateless apart from the template cache; may run on any thread.
#include <QDateTime>
#include <QString>
#include <exception>
#include <string>
#include <vector>

#include "Questionnaire/QTemplate.h"
#include "Questionnaire/Questionnaire.h"

namespace QuestionnaireParser {

class ParseError : public std::exception {
public:
    enum Case {
        noTemplate,  // the template resource is missing, unreadable or malformed
        noPDF,       // the engine could not read the file's text lines
    };

    explicit ParseError(Case which);
    Case which() const { return which_; }
    // The text for the user: "找不到问卷题模板资源（questionnaires/*.json 未打进包）" or
    // "无法读取该 PDF（请确认是 Microsoft Forms 导出的问卷结果）".
    const std::string &description() const { return description_; }
    const char *what() const noexcept override { return description_.c_str(); }

private:
    Case which_;
    std::string description_;
};

// The questionnaire in `pdfPath` read against the template `templateId`, stamped with the current
// time. Throws ParseError: noTemplate when loadTemplate gives nothing, noPDF when the engine's
// pdfLines fails in any way (its own message is not passed on) or when the text holds no heading
// "1." at all, so that a PDF that is not a questionnaire export is refused.
Questionnaire parse(const QString &pdfPath, const std::string &templateId);

// The steps after the PDF is read, on the engine's raw lines (UTF-8): clean, find the headings,
// read the answers.
Questionnaire fromLines(const QTemplate &questionTemplate, const std::string &templateId,
                        const std::vector<std::string> &lines, const std::string &importedAt);

// An ISO 8601 internet date-time in UTC with whole seconds and "Z": "2024-03-05T09:41:07Z".
std::string utcTimestamp(const QDateTime &moment);

}  // namespace QuestionnaireParser

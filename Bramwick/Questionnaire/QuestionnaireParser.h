#pragma once
// Reads a client's questionnaire from the PDF that Microsoft Forms exports of a filled response:
// its numbered questions, each read against the shipped template when the template is the same
// questionnaire (the same number of questions, each printed with the template's words), else as
// printed. Free-text answers are the text below each heading; a choice's answer is the options
// whose printed mark is filled. What the export cannot tell (marks not drawn, one unclear) is left
// for the consultant to confirm, never guessed.
// Synchronous and stateless apart from the template cache; may run on any thread.
#include <QDateTime>
#include <QString>
#include <exception>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Questionnaire/QTemplate.h"
#include "Questionnaire/Questionnaire.h"

namespace QuestionnaireParser {

class ParseError : public std::exception {
public:
    enum Case {
        noTemplate,  // the template resource is missing, unreadable or malformed
        noPDF,       // the engine could not read the file's text lines, or they hold no question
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

// The questionnaire in `pdfPath`, stamped with the current time, read by the template
// `templateId` when it fits the export, else by another shipped template that fits, else without
// a template (then `templateMismatch` says how the asked-for template differs). Throws
// ParseError: noTemplate when `templateId` does not load, noPDF when the engine cannot read the
// file in any way (its own message is not passed on) or when its text holds no heading "1.", so
// that a PDF that is not a questionnaire export is refused.
Questionnaire parse(const QString &pdfPath, const std::string &templateId);

struct NamedTemplate {
    std::string id;
    QTemplate questions;
};

// The steps after the PDF is read, on the engine's lines: clean, find the numbered questions, read
// them by the first of `templates` that fits (the first is the one asked for), else without one.
// Throws ParseError(noPDF) when the lines hold no heading "1.".
Questionnaire fromExport(const std::vector<NamedTemplate> &templates, const std::vector<BWTextLine> &lines,
                         const std::string &importedAt);

// Plain lines (UTF-8) read against one template by the questions' numbers alone, as an export
// whose questions are known to be the template's.
Questionnaire fromLines(const QTemplate &questionTemplate, const std::string &templateId,
                        const std::vector<std::string> &lines, const std::string &importedAt);

// An ISO 8601 internet date-time in UTC with whole seconds and "Z": "2024-03-05T09:41:07Z".
std::string utcTimestamp(const QDateTime &moment);

}  // namespace QuestionnaireParser

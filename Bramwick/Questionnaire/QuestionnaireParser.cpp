/*
 * Turns a Forms PDF export into a Questionnaire. parse loads the asked template and the other
 * shipped ones and reads the PDF's marked lines. fromExport then cleans the lines, finds the
 * question blocks and takes the first template that fits them, or else reads the questions as
 * printed. fromLines reads plain text against one given template without a fit check.
 */
#include "Questionnaire/QuestionnaireParser.h"

#include <algorithm>
#include <limits>

#include "EngineClient/Bramwick.h"
#include "Questionnaire/FreeReading.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionBlocks.h"
#include "Questionnaire/TemplateCache.h"
#include "Questionnaire/TemplateFit.h"
#include "Questionnaire/TemplateReading.h"

namespace QuestionnaireParser {

namespace {

const char *descriptionOf(ParseError::Case which) {
    switch (which) {
    case ParseError::noTemplate: return "找不到问卷题模板资源（questionnaires/*.json 未打进包）";
    case ParseError::noPDF: return "无法读取该 PDF（请确认是 Microsoft Forms 导出的问卷结果）";
    }
    // The empty string is returned only for a value outside the two cases.
    return "";
}

// With no real limit, questionBlocks takes every consecutive number the export holds.
constexpr std::int64_t kAnyNumber = std::numeric_limits<std::int64_t>::max();

}  // namespace

ParseError::ParseError(Case which) : which_(which), description_(descriptionOf(which)) {}

Questionnaire parse(const QString &pdfPath, const std::string &templateId) {
    auto asked = loadTemplate(templateId);
    if (!asked) throw ParseError(ParseError::noTemplate);
    std::vector<BWTextLine> lines;
    try {
        lines = Bramwick::pdfMarkedLines(pdfPath.toStdString());
    } catch (...) {
        // Any exception from the PDF reader, of whatever type, becomes noPDF.
        throw ParseError(ParseError::noPDF);
    }
    // The asked template goes first, so it is tried first and its difference is the one reported.
    // Shipped templates that fail to load, and the asked id itself, are skipped.
    std::vector<NamedTemplate> templates{{templateId, std::move(*asked)}};
    for (const std::string &id : shippedTemplateIds())
        if (id != templateId)
            if (auto other = loadTemplate(id)) templates.push_back({id, std::move(*other)});
    return fromExport(templates, lines, utcTimestamp(QDateTime::currentDateTimeUtc()));
}

Questionnaire fromExport(const std::vector<NamedTemplate> &templates, const std::vector<BWTextLine> &rawLines,
                         const std::string &importedAt) {
    const CleanedExport cleaned = cleanExport(rawLines);
    const std::vector<QuestionBlock> blocks = questionBlocks(cleaned.lines, kAnyNumber);
    // A readable PDF without a single question heading is some other document (a letter, a
    // passport scan): taking it would replace a reviewed questionnaire with an empty one.
    if (blocks.empty()) throw ParseError(ParseError::noPDF);
    Questionnaire q;
    q.importedAt = importedAt;
    q.respondent = cleaned.respondent.toStdString();
    for (const NamedTemplate &t : templates) {
        const auto difference = templateDifference(t.questions, cleaned.lines, blocks);
        // The first template with no difference wins, even when it is not the asked one.
        if (!difference) {
            q.templateId = t.id;
            q.templateMismatch.clear();  // another shipped template is this questionnaire
            q.items = itemsFromTemplate(t.questions, cleaned.lines, blocks);
            return q;
        }
        // Only the asked template's difference is kept as the mismatch.
        if (&t == &templates.front()) q.templateMismatch = difference->toStdString();
    }
    // This is computed over all kept lines, so a single mark anywhere counts as marks drawn.
    const bool marksDrawn = std::any_of(cleaned.lines.begin(), cleaned.lines.end(),
                                        [](const ExportLine &l) { return l.mark != BWMark::none; });
    q.items = itemsWithoutTemplate(cleaned.lines, blocks, marksDrawn);
    return q;
}

Questionnaire fromLines(const QTemplate &questionTemplate, const std::string &templateId,
                        const std::vector<std::string> &rawLines, const std::string &importedAt) {
    const CleanedExport cleaned = cleanExport(rawLines);
    Questionnaire q;
    q.templateId = templateId;
    q.importedAt = importedAt;
    q.respondent = cleaned.respondent.toStdString();
    // Unlike fromExport, an export without headings gives an empty item list here instead of an
    // error, and the block search stops at the template's question count.
    q.items = itemsFromTemplate(questionTemplate, cleaned.lines,
                                questionBlocks(cleaned.lines, std::int64_t(questionTemplate.items.size())));
    return q;
}

std::string utcTimestamp(const QDateTime &moment) {
    // Converting to UTC first makes the trailing Z correct for a moment given in any time zone.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

}  // namespace QuestionnaireParser

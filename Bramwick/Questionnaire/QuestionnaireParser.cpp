#include "Questionnaire/QuestionnaireParser.h"

#include <QSet>

#include "EngineClient/Bramwick.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionAnswers.h"
#include "Questionnaire/TemplateCache.h"

namespace QuestionnaireParser {

namespace {

const char *descriptionOf(ParseError::Case which) {
    switch (which) {
    case ParseError::noTemplate: return "找不到问卷题模板资源（questionnaires/*.json 未打进包）";
    case ParseError::noPDF: return "无法读取该 PDF（请确认是 Microsoft Forms 导出的问卷结果）";
    }
    return "";
}

// One item per template question, from the cleaned lines and their question headings.
Questionnaire readAnswers(const QTemplate &questionTemplate, const std::string &templateId, const QStringList &lines,
                          const std::map<std::int64_t, qsizetype> &markers, const std::string &importedAt) {
    QSet<QString> skip;
    for (const std::string &entry : questionTemplate.formText)
        skip.insert(QString::fromStdString(entry).normalized(QString::NormalizationForm_KC));

    Questionnaire q;
    q.templateId = templateId;
    q.importedAt = importedAt;
    q.items.reserve(questionTemplate.items.size());
    for (const QTemplateItem &t : questionTemplate.items) {
        QItem item;
        item.qid = "q" + std::to_string(t.marker);
        item.section = t.section;
        item.order = t.marker;
        item.questionZH = t.questionZH;
        item.questionEN = t.questionEN;
        item.kind = t.kind;
        item.options = t.options;
        if (t.kind == "text") {
            item.clientAnswer = answerText(lines, markers, t.marker, skip).toStdString();
            item.status = QStatus::ok;
        } else {
            item.status = QStatus::needsConfirm;
        }
        q.items.push_back(std::move(item));
    }
    return q;
}

}  // namespace

ParseError::ParseError(Case which) : which_(which), description_(descriptionOf(which)) {}

Questionnaire parse(const QString &pdfPath, const std::string &templateId) {
    auto questionTemplate = loadTemplate(templateId);
    if (!questionTemplate) throw ParseError(ParseError::noTemplate);
    std::vector<std::string> lines;
    try {
        lines = Bramwick::pdfLines(pdfPath.toStdString());
    } catch (...) {
        throw ParseError(ParseError::noPDF);
    }
    const QStringList cleaned = cleanLines(lines);
    const auto markers = findMarkers(cleaned, std::int64_t(questionTemplate->items.size()));
    // A readable PDF without a single question heading is some other document (a letter, a
    // passport scan): taking it would replace a reviewed questionnaire with an empty one.
    if (!questionTemplate->items.empty() && markers.empty()) throw ParseError(ParseError::noPDF);
    return readAnswers(*questionTemplate, templateId, cleaned, markers, utcTimestamp(QDateTime::currentDateTimeUtc()));
}

Questionnaire fromLines(const QTemplate &questionTemplate, const std::string &templateId,
                        const std::vector<std::string> &rawLines, const std::string &importedAt) {
    const QStringList lines = cleanLines(rawLines);
    return readAnswers(questionTemplate, templateId, lines,
                       findMarkers(lines, std::int64_t(questionTemplate.items.size())), importedAt);
}

std::string utcTimestamp(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

}  // namespace QuestionnaireParser

/*
 * Builds one QItem per template question in template order and finds each question's block by
 * number. A free-text question takes the joined lines after its question words. A choice question
 * maps the filled options to the template's spelling. When no block carries the number, a text
 * item is left empty with status ok and a choice item gets needsConfirm.
 */
#include "Questionnaire/TemplateReading.h"

#include <QHash>
#include <QSet>
#include <map>

#include "Questionnaire/ChosenOptions.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionText.h"

namespace {

struct Answer {
    std::string text;
    QStatus status = QStatus::ok;
};

// The first line of a block after its heading and the lines that continue the question's own
// words (a wrapped title, the other language's question).
qsizetype afterQuestion(const std::vector<ExportLine> &lines, const QuestionBlock &block, const QTemplateItem &t) {
    // The question read so far grows with each line taken, so continuesQuestion judges a line
    // against all the words already matched. The scan stops at the first marked line.
    QString soFar = headingQuestion(lines[size_t(block.heading)].text);
    qsizetype i = block.heading + 1;
    const QString zh = QString::fromStdString(t.questionZH), en = QString::fromStdString(t.questionEN);
    while (i < block.end && lines[size_t(i)].mark == BWMark::none &&
           continuesQuestion(soFar, lines[size_t(i)].text, zh, en)) {
        soFar = joinWrapped(soFar, lines[size_t(i)].text);
        ++i;
    }
    return i;
}

QString textAnswer(const std::vector<ExportLine> &lines, const QuestionBlock &block, const QTemplateItem &t,
                   const QSet<QString> &skip) {
    QStringList parts;
    for (qsizetype i = afterQuestion(lines, block, t); i < block.end; ++i)
        if (!skip.contains(lines[size_t(i)].text)) parts.push_back(lines[size_t(i)].text);
    const QString answer = trimSpacesAndTabs(parts.join(u' '));
    // The form's placeholder for an unanswered question, with or without its period, counts as no
    // answer.
    if (answer == QLatin1String("No answer provided.") || answer == QLatin1String("No answer provided")) return {};
    return answer;
}

Answer choiceAnswer(const std::vector<ExportLine> &lines, const QuestionBlock &block, const QTemplateItem &t,
                    const QSet<QString> &skip) {
    const Answer unread{{}, QStatus::needsConfirm};
    // Keyed by questionKey, so a printed label that differs from the template only in what
    // questionKey discards still finds the template's wording.
    QHash<QString, QString> optionByKey;
    if (t.options)
        for (const std::string &o : *t.options)
            optionByKey.insert(questionKey(QString::fromStdString(o)), QString::fromStdString(o));
    const qsizetype begin = afterQuestion(lines, block, t);
    const auto options = printedOptions(lines, begin, block.end, [&](const ExportLine &line) {
        return skip.contains(line.text) || optionByKey.contains(questionKey(line.text));
    });
    if (options.empty()) return unread;  // no marks drawn: the text cannot tell the choice
    // One option printed without a mark means the marks are partly missing, so the filled ones
    // cannot show the whole choice.
    for (qsizetype i = begin; i < block.end; ++i)
        if (lines[size_t(i)].mark == BWMark::none && optionByKey.contains(questionKey(lines[size_t(i)].text)))
            return unread;  // an option printed without its mark
    QStringList chosen;
    bool allKnown = true;
    for (const PrintedOption &o : options) {
        // A single unclear mark makes the whole answer unread, even when other options are filled.
        if (o.mark == BWMark::unclear) return unread;
        if (o.mark != BWMark::filled) continue;
        const auto known = optionByKey.constFind(questionKey(o.label));
        allKnown = allKnown && known != optionByKey.constEnd();
        // A label that is not among the template's options is kept as printed but clears allKnown.
        chosen.push_back(known != optionByKey.constEnd() ? *known : o.label);
    }
    if (chosen.isEmpty()) return unread;
    const bool single = t.kind != kMultipleChoiceKind;
    // Two filled, known options give both in the text; the status is ok for "multi" and
    // needsConfirm for any other choice kind.
    const bool stands = allKnown && !(single && chosen.size() > 1);
    return {joinedChoices(chosen).toStdString(), stands ? QStatus::ok : QStatus::needsConfirm};
}

}  // namespace

std::vector<QItem> itemsFromTemplate(const QTemplate &questionTemplate, const std::vector<ExportLine> &lines,
                                     const std::vector<QuestionBlock> &blocks) {
    // Lines the form prints (wrapped question lines, options, "Required") and its section titles
    // are never part of an answer.
    QSet<QString> skip;
    for (const std::string &entry : questionTemplate.formText)
        skip.insert(QString::fromStdString(entry).normalized(QString::NormalizationForm_KC));
    for (const QTemplateItem &t : questionTemplate.items)
        skip.insert(normalizedLine(QString::fromStdString(t.section)));
    std::map<std::int64_t, const QuestionBlock *> byNumber;
    // emplace keeps the first block when a number occurs twice.
    for (const QuestionBlock &b : blocks) byNumber.emplace(b.number, &b);

    std::vector<QItem> items;
    items.reserve(questionTemplate.items.size());
    for (const QTemplateItem &t : questionTemplate.items) {
        QItem item;
        // The id comes from the template's number: question 7 becomes "q7".
        item.qid = "q" + std::to_string(t.marker);
        item.section = t.section;
        item.order = t.marker;
        item.questionZH = t.questionZH;
        item.questionEN = t.questionEN;
        item.kind = t.kind;
        item.options = t.options;
        item.record = t.record;
        const auto block = byNumber.find(t.marker);
        if (t.kind == "text") {
            if (block != byNumber.end()) item.clientAnswer = textAnswer(lines, *block->second, t, skip).toStdString();
            // A free-text item stays ok even when its block is missing or its answer is empty.
            item.status = QStatus::ok;
        } else if (block != byNumber.end()) {
            const Answer a = choiceAnswer(lines, *block->second, t, skip);
            item.clientAnswer = a.text;
            item.status = a.status;
        } else {
            item.status = QStatus::needsConfirm;
        }
        items.push_back(std::move(item));
    }
    return items;
}

/*
 * Reads question blocks into QItems without a form template. For each block, the heading and the
 * wrapped lines that follow it make the question text. Any marked line then makes the item a
 * choice whose filled options are the answer; otherwise the remaining lines are the text answer.
 * The run of bold unmarked lines at the end of a block is taken as the section title for the
 * blocks that follow.
 */
#include "Questionnaire/FreeReading.h"

#include <QStringList>

#include "Questionnaire/ChosenOptions.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionText.h"

namespace {

// Both the form with a final full stop and the form without one mean an empty answer.
bool isNoAnswer(const QString &text) {
    return text == QLatin1String("No answer provided") || text == QLatin1String("No answer provided.");
}

// Where the section titles at the end of a block begin: the trailing run of bold, unmarked lines.
qsizetype trailingTitles(const std::vector<ExportLine> &lines, qsizetype begin, qsizetype end) {
    qsizetype i = end;
    while (i > begin && lines[size_t(i - 1)].mark == BWMark::none && lines[size_t(i - 1)].style.bold) --i;
    return i;
}

QString titlesText(const std::vector<ExportLine> &lines, qsizetype begin, qsizetype end) {
    QString title;
    // Lines wrapped over several rows become one title.
    for (qsizetype i = begin; i < end; ++i) title = joinWrapped(title, lines[size_t(i)].text);
    return title;
}

}  // namespace

// Matches the normalised question keys: Chinese by the prefixes for "name", and English by an
// exact "name" or a "full name" or "your name" prefix. An English key that only contains "name"
// later, such as one for an employer's name, does not match.
bool asksForOwnName(const QString &questionZH, const QString &questionEN) {
    const QString zh = questionKey(questionZH), en = questionKey(questionEN);
    if (zh.startsWith(QStringLiteral("姓名")) || zh.startsWith(QStringLiteral("您的姓名")) ||
        zh.startsWith(QStringLiteral("你的姓名")))
        return true;
    if (en == QLatin1String("name")) return true;
    for (const char *start : {"fullname", "yourfullname", "yourname", "whatisyourfullname", "whatisyourname"})
        if (en.startsWith(QLatin1String(start))) return true;
    return false;
}

std::vector<QItem> itemsWithoutTemplate(const std::vector<ExportLine> &lines, const std::vector<QuestionBlock> &blocks,
                                        bool marksDrawn) {
    std::vector<QItem> items;
    // With no blocks there is nothing to read, and the section scan below would have no heading to
    // start from.
    if (blocks.empty()) return items;
    // The first section: the last bold line before the first question (after the form's title).
    QString section;
    for (qsizetype i = blocks.front().heading - 1; i >= 0; --i)
        if (lines[size_t(i)].style.bold && lines[size_t(i)].mark == BWMark::none) {
            section = lines[size_t(i)].text;
            break;
        }
    for (const QuestionBlock &b : blocks) {
        const ExportLine &heading = lines[size_t(b.heading)];
        // The question and its answer stop before the block's trailing titles, which belong to the
        // next section.
        const qsizetype titles = trailingTitles(lines, b.heading + 1, b.end);
        qsizetype i = b.heading + 1;
        QString question = headingQuestion(heading.text);
        // A following line continues the question when it is bold and set like the heading, or set
        // smaller or lighter than it. A mark or the no-answer text ends the question.
        while (i < titles && lines[size_t(i)].mark == BWMark::none && !isNoAnswer(lines[size_t(i)].text) &&
               ((lines[size_t(i)].style.bold && sameStyle(lines[size_t(i)].style, heading.style)) ||
                subordinateTo(lines[size_t(i)].style, heading.style))) {
            question = joinWrapped(question, lines[size_t(i)].text);
            ++i;
        }
        QItem item;
        item.qid = "q" + std::to_string(b.number);
        item.order = b.number;
        item.section = section.toStdString();
        bool marked = false;
        // Any mark between the question and the trailing titles makes the item a choice.
        for (qsizetype j = i; j < titles; ++j) marked = marked || lines[size_t(j)].mark != BWMark::none;
        if (marked) {
            // Lines between the question and the first option (an instruction) belong to the question.
            while (lines[size_t(i)].mark == BWMark::none) question = joinWrapped(question, lines[size_t(i++)].text);
            item.kind = "choice";
            // The predicate never fires, so only a bold continuation line ends an option.
            const auto options = printedOptions(lines, i, titles, [](const ExportLine &) { return false; });
            std::vector<std::string> labels;
            QStringList chosen;
            bool unclear = false;
            for (const PrintedOption &o : options) {
                labels.push_back(o.label.toStdString());
                if (o.mark == BWMark::filled) chosen.push_back(o.label);
                unclear = unclear || o.mark == BWMark::unclear;
            }
            item.options = std::move(labels);
            // One unclear mark voids the answer. For options A (filled) and B (unclear), the
            // answer is empty and the status is needsConfirm, and the same happens when no option
            // is filled.
            item.clientAnswer = unclear ? std::string() : joinedChoices(chosen).toStdString();
            item.status = item.clientAnswer.empty() ? QStatus::needsConfirm : QStatus::ok;
        } else {
            item.kind = "text";
            QStringList parts;
            for (qsizetype j = i; j < titles; ++j) parts.push_back(lines[size_t(j)].text);
            QString answer = trimSpacesAndTabs(parts.join(u' '));
            if (isNoAnswer(answer)) answer.clear();
            item.clientAnswer = answer.toStdString();
            // An answer taken from more than one line is sent for confirmation when marksDrawn is
            // false.
            item.status = !marksDrawn && parts.size() > 1 ? QStatus::needsConfirm : QStatus::ok;
        }
        const auto [zh, en] = splitLanguages(question);
        item.questionZH = zh.toStdString();
        item.questionEN = en.toStdString();
        // Attaches kNameRecord to an item that asks for the client's own name.
        if (asksForOwnName(zh, en)) item.record = kNameRecord;
        items.push_back(std::move(item));
        // The new title applies to the blocks after this one; this item has already taken the
        // earlier section.
        if (titles < b.end) section = titlesText(lines, titles, b.end);
    }
    return items;
}

#include "Questionnaire/LineCleaning.h"

#include <QRegularExpression>
#include <unordered_map>

namespace {

bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

QString trimSpacesAndTabs(const QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpaceOrTab(text[begin])) ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

std::string trimSpacesAndTabs(const std::string &text) {
    return trimSpacesAndTabs(QString::fromStdString(text)).toStdString();
}

QString foldRadicals(const QString &text) {
    // CJK Radicals Supplement characters with a unified ideograph (browsers print some shared
    // glyphs as these); NFKC folds the Kangxi radicals but not these.
    static const std::unordered_map<char16_t, char16_t> table = [] {
        std::unordered_map<char16_t, char16_t> t;
        static const struct {
            char32_t radical, ideograph;
        } entries[] = {
#include "radical_ideographs.inc"
        };
        for (const auto &e : entries)
            if (e.ideograph <= 0xFFFF) t.emplace(char16_t(e.radical), char16_t(e.ideograph));
        return t;
    }();
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2EFF)
            if (auto it = table.find(c.unicode()); it != table.end()) c = QChar(it->second);
    return out;
}

QString normalizedLine(const QString &line) {
    return trimSpacesAndTabs(foldRadicals(line).normalized(QString::NormalizationForm_KC));
}

bool isDroppedLine(const QString &line) {
    // The date and time the browser prints at the top of each page ("2024-03-05, 14:32", or the
    // date and comma alone). A client's answer that merely starts with a date and a comma
    // ("2024-08-22, Toronto Pearson Airport") is kept.
    static const QRegularExpression dateAndComma(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2},(?:$|[ \\t]*[0-9]{1,2}:[0-9]{2})"));
    return line.isEmpty() || line.contains(QLatin1String("Application Questionnaire")) ||
           line.contains(QLatin1String(kFormsServiceHost)) || dateAndComma.match(line).hasMatch() ||
           (line.startsWith(QLatin1String("Page ")) && line.contains(QLatin1String(" of "))) ||
           line == QLatin1String("View results") || line == QLatin1String("Respondent") ||
           line == QLatin1String("Time to complete") || line.startsWith(QLatin1String("Anonymous "));
}

namespace {

bool isRespondentLabel(const QString &line) {
    return line == QLatin1String("Respondent") || line == QLatin1String("RespondentTime to complete");
}

// The respondent's name from the line below the label: the time to complete printed beside it
// ("WANG XIAOMING18:42") goes; an anonymous response gives no name.
QString respondentName(const QString &value, bool timeBeside) {
    static const QRegularExpression duration(QStringLiteral("[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?$"));
    QString name = value;
    if (timeBeside) name = trimSpacesAndTabs(name.remove(duration));
    if (name.startsWith(QLatin1String("Anonymous"))) return {};
    return name;
}

}  // namespace

CleanedExport cleanExport(const std::vector<BWTextLine> &lines) {
    CleanedExport out;
    out.lines.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        QString text = normalizedLine(QString::fromStdString(lines[i].text));
        if (isRespondentLabel(text)) {
            if (i + 1 < lines.size()) {
                const QString value = normalizedLine(QString::fromStdString(lines[i + 1].text));
                if (!isDroppedLine(value) && !isRespondentLabel(value)) {
                    if (out.respondent.isEmpty()) out.respondent = respondentName(value, text != QLatin1String("Respondent"));
                    ++i;
                }
            }
            continue;
        }
        if (isDroppedLine(text)) continue;
        ExportLine line;
        line.label = lines[i].mark == BWMark::none ? text : normalizedLine(QString::fromStdString(lines[i].label));
        line.text = std::move(text);
        line.mark = lines[i].mark;
        line.style = {lines[i].size, lines[i].bold, lines[i].lightness};
        out.lines.push_back(std::move(line));
    }
    return out;
}

CleanedExport cleanExport(const std::vector<std::string> &lines) {
    std::vector<BWTextLine> plain;
    plain.reserve(lines.size());
    for (const std::string &text : lines) plain.push_back(BWTextLine{text, text, BWMark::none, 0, false, 0});
    return cleanExport(plain);
}

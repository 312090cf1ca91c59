#include "Forms/OptionText.h"

#include <QString>
#include <algorithm>
#include <cctype>

namespace {

// The forms do not word their choices alike: IMM 1295 offers sex as "M Male", IMM 5257 as "Male".
// A value of the shape "<code> <label>" (a code of at most three letters, one blank, a label)
// whose label is an option's label stands for that option.
std::vector<BWFieldOption>::const_iterator labelAfterShortCode(const std::vector<BWFieldOption> &options,
                                                               const std::string &value) {
    const auto blank = value.find(' ');
    if (blank == std::string::npos || blank == 0 || blank > 3 || blank + 1 >= value.size()) return options.end();
    for (size_t i = 0; i < blank; ++i)
        if (!std::isalpha(static_cast<unsigned char>(value[i]))) return options.end();
    const std::string label = value.substr(blank + 1);
    return std::find_if(options.begin(), options.end(), [&](const BWFieldOption &o) { return o.label == label; });
}

// A label as people write it: letter case, accents and surrounding blanks do not count.
QString looseText(const std::string &text) {
    const QString decomposed = QString::fromStdString(text).trimmed().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out.toCaseFolded();
}

// The name a label gives in brackets after a code: "CHN (China)" names "China".
QString bracketedName(const std::string &label) {
    const QString l = QString::fromStdString(label).trimmed();
    const auto open = l.indexOf(u'('), close = l.lastIndexOf(u')');
    if (open <= 0 || close != l.size() - 1 || close <= open + 1) return {};
    return looseText(l.mid(open + 1, close - open - 1).toStdString());
}

}  // namespace

std::optional<std::string> optionValueForText(const std::vector<BWFieldOption> &options, const std::string &text) {
    if (text.empty()) return std::nullopt;
    for (const BWFieldOption &o : options)
        if (o.value == text) return o.value;
    const QString loose = looseText(text);
    for (const BWFieldOption &o : options)
        if (looseText(o.label) == loose) return o.value;
    for (const BWFieldOption &o : options)
        if (const QString name = bracketedName(o.label); !name.isEmpty() && name == loose) return o.value;
    if (auto byShortCode = labelAfterShortCode(options, text); byShortCode != options.end()) return byShortCode->value;
    return std::nullopt;
}


std::string choiceNote(const FillRow &row) {
    if (!row.options || row.options->empty() || row.value.empty()) return {};
    return optionValueForText(*row.options, row.value) ? std::string() : "不是表单的选项 not one of the form's choices";
}

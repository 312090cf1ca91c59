/*
 * Checks one answer to a form question before it is stored, in a fixed order where the first
 * failing step decides. The path must be in the schema, it must not be one the form's mapping
 * fills from the records, and the value is then normalised by the question's list of options or
 * its type. The problems are user-facing Chinese texts.
 */
#include "Forms/AnswerCheck.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>

#include "Forms/OptionText.h"
#include "Model/DateText.h"

CheckedAnswer checkAnswer(const FormMapping &form, const std::vector<BWFieldSpec> &schema, const std::string &path,
                          const std::string &value) {
    const auto spec = std::find_if(schema.begin(), schema.end(), [&](const BWFieldSpec &s) { return s.path == path; });
    if (spec == schema.end()) return {std::nullopt, "不是 " + form.id + " 的问题"};
    // form.fields maps such paths to the record source named in the message.
    if (auto mapped = form.fields.find(path); mapped != form.fields.end())
        return {std::nullopt, "由申请人资料（" + mapped->second + "）填写：请改成员的档案，而不是表单"};
    // An empty value is accepted before any other check and stored as "", which clears the answer.
    if (value.empty()) return {std::string(), {}};
    // Raw bytes below 0x20 other than newline and tab are rejected. Multi-byte UTF-8 is unaffected
    // because its bytes are all 0x80 or above.
    for (unsigned char c : value)
        if (c < 0x20 && c != '\n' && c != '\t') return {std::nullopt, "含有控制字符"};
    const QString v = QString::fromStdString(value).trimmed();
    if (spec->options && !spec->options->empty()) {
        // The untrimmed value is matched against the options, and the option's code is stored.
        if (auto code = optionValueForText(*spec->options, value)) return {*code, {}};
        std::string some;
        // Up to five labels are shown as examples; "…" follows when there are more than five.
        for (size_t i = 0; i < spec->options->size() && i < 5; ++i)
            some += (i ? "、" : "") + (*spec->options)[i].label;
        return {std::nullopt, "不是该问题的选项（例如：" + some + (spec->options->size() > 5 ? "…" : "") + "）"};
    }
    if (spec->type == "yesno") {
        const QString l = v.toLower();
        // The value is trimmed and lowered first, so " Yes " gives "Y".
        if (l == "y" || l == "yes" || v == QStringLiteral("是")) return {std::string("Y"), {}};
        if (l == "n" || l == "no" || v == QStringLiteral("否")) return {std::string("N"), {}};
        return {std::nullopt, "是非题只能答 Y 或 N"};
    }
    if (spec->type == "checkbox") {
        const QString l = v.toLower();
        if (l == "1" || l == "true" || l == "yes") return {std::string("1"), {}};
        if (l == "0" || l == "false" || l == "no") return {std::string("0"), {}};
        return {std::nullopt, "勾选框只能是 1 或 0"};
    }
    if (spec->type == "date") {
        if (!isWholeDateText(v)) return {std::nullopt, "日期应为 YYYY-MM-DD 的真实日期"};
        return {v.toStdString(), {}};
    }
    if (spec->type == "number") {
        // Only digits with an optional fraction pass: "12.5" is accepted, while "-3", "1e3" and
        // ".5" are rejected. The trimmed text is stored.
        static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
        if (!number.match(v).hasMatch()) return {std::nullopt, "应为数字"};
        return {v.toStdString(), {}};
    }
    // Values of any other type are stored exactly as typed, untrimmed.
    return {value, {}};
}

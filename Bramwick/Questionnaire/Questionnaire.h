#pragma once
// One imported questionnaire: a question per item (the template's, or the export's own when no
// template fits it), with the client's answer as read from the PDF, the consultant's own value and
// what still needs the consultant's attention.
// JSON form: every field under its own name, statuses by name; "options" and an item's "record"
// left out when absent, "respondent" and "templateMismatch" when empty (files written before they
// existed lack them). Reading is strict like the archive's records otherwise: a missing key, a null
// (except those), a wrong JSON type or an unknown status fails the whole questionnaire. Unknown
// keys are ignored.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class QStatus {
    ok,            // the answer stands as read
    needsConfirm,  // the consultant must confirm the answer
    confirmed,     // the consultant has set a value
};

struct QItem {
    std::string qid;  // "q" + the marker, e.g. "q12"
    std::string section;
    std::int64_t order = 0;  // the marker
    std::string questionZH;
    std::string questionEN;
    std::string kind;  // "text", or a choice ("choice", "multi", …)
    std::optional<std::vector<std::string>> options;
    std::optional<std::string> record;  // the member's record the answer maps to ("name")
    std::string clientAnswer;     // empty when nothing was read; chosen options joined by "; "
    std::string consultantValue;  // empty until the consultant sets one
    QStatus status = QStatus::ok;

    bool operator==(const QItem &) const = default;
};

struct Questionnaire {
    std::string templateId;  // the template the questions were read by; empty when read without one
    std::string importedAt;  // UTC, whole seconds, "2024-03-05T09:41:07Z"
    std::vector<QItem> items;
    std::string respondent;  // the name the export shows for whoever filled it; empty when none
    // Why the asked-for template was not used ("问卷有 12 题，模板有 31 题"); empty when it was.
    std::string templateMismatch;

    bool operator==(const Questionnaire &) const = default;
};

const char *qStatusText(QStatus status);
std::optional<QStatus> qStatusFromText(std::string_view text);

nlohmann::json toJSON(const QItem &item);
nlohmann::json toJSON(const Questionnaire &questionnaire);
std::optional<QItem> qItemFromJSON(const nlohmann::json &json);
std::optional<Questionnaire> questionnaireFromJSON(const nlohmann::json &json);

#pragma once
// One imported questionnaire: a question of the template per item, with the client's answer as
// read from the PDF, the consultant's own value and what still needs the consultant's attention.
// JSON form: every field under its own name, "options" left out when absent, statuses by name.
// Reading is strict like the archive's records: a missing key, a null (except "options"), a wrong
// JSON type or an unknown status fails the whole questionnaire. Unknown keys are ignored.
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
    std::string kind;
    std::optional<std::vector<std::string>> options;
    std::string clientAnswer;     // empty when nothing was read
    std::string consultantValue;  // empty until the consultant sets one
    QStatus status = QStatus::ok;

    bool operator==(const QItem &) const = default;
};

struct Questionnaire {
    std::string templateId;
    std::string importedAt;  // UTC, whole seconds, "2024-03-05T09:41:07Z"
    std::vector<QItem> items;

    bool operator==(const Questionnaire &) const = default;
};

const char *qStatusText(QStatus status);
std::optional<QStatus> qStatusFromText(std::string_view text);

nlohmann::json toJSON(const QItem &item);
nlohmann::json toJSON(const Questionnaire &questionnaire);
std::optional<QItem> qItemFromJSON(const nlohmann::json &json);
std::optional<Questionnaire> questionnaireFromJSON(const nlohmann::json &json);

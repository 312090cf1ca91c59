#pragma once
// A questionnaire template: the questions of one online form as the application ships them
// (resource "questionnaires/<templateId>.json"). The parser reads the client's answers against it.
// Reading is strict: every key is required except an item's "options" and "record" (absent or
// null); a missing key or a value of the wrong JSON type fails the whole template. Unknown keys
// are ignored.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct QTemplateItem {
    std::int64_t marker = 0;  // the question's number as the form prints it ("12." is 12)
    std::string section;      // heading of the question's group
    std::string kind;         // "text" for free text; anything else is a choice
    std::optional<std::vector<std::string>> options;  // the choices offered, when listed
    std::string questionEN;
    std::string questionZH;
    // The member's record the answer belongs to, when it maps to one ("name": the respondent's
    // own name, compared with the member's before an import is kept).
    std::optional<std::string> record;

    bool operator==(const QTemplateItem &) const = default;
};

struct QTemplate {
    std::string templateId;
    std::string title;
    // Lines the form itself prints (wrapped question lines, option texts, markers such as
    // "Required"); a PDF line equal to one of them never becomes part of an answer.
    std::vector<std::string> formText;
    std::vector<QTemplateItem> items;

    bool operator==(const QTemplate &) const = default;
};

std::optional<QTemplate> templateFromJSON(const nlohmann::json &json);
// From resource text; none when the text is not JSON or does not decode.
std::optional<QTemplate> decodeTemplate(std::string_view text);

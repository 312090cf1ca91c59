/*
 * Decodes a shipped questionnaire template from JSON text. The text is parsed without exceptions,
 * then each top-level key and each item is read through the strict readers. Any Failure they raise
 * makes the whole template none rather than a partly filled one.
 */
#include "Questionnaire/QTemplate.h"

#include "Model/StrictJSON.h"

using nlohmann::json;
using namespace StrictJSON;

namespace {

QTemplateItem readItem(const json &j) {
    QTemplateItem item;
    item.marker = integer(j, "marker");
    item.section = text(j, "section");
    item.kind = text(j, "kind");
    item.options = optionalTexts(j, "options");
    item.questionEN = text(j, "questionEN");
    item.questionZH = text(j, "questionZH");
    item.record = optionalText(j, "record");
    return item;
}

}  // namespace

std::optional<QTemplate> templateFromJSON(const json &j) {
    try {
        QTemplate t;
        t.templateId = text(j, "templateId");
        t.title = text(j, "title");
        t.formText = texts(member(j, "formText"));
        // Items keep the order of the JSON array, and one bad item discards the whole template.
        for (const json &item : array(j, "items")) t.items.push_back(readItem(item));
        return t;
    } catch (const Failure &) {
        return std::nullopt;
    }
}

std::optional<QTemplate> decodeTemplate(std::string_view textIn) {
    json j = json::parse(textIn.begin(), textIn.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return templateFromJSON(j);
}

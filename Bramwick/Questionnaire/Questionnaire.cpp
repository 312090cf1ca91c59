/*
 * Converts imported questionnaires and their items to and from JSON. Both readers share one item
 * reader, and its Failure, whether from a strict field reader or an unknown status, is caught at
 * the public entry points and turned into none.
 */
#include "Questionnaire/Questionnaire.h"

#include "Model/StrictJSON.h"

using nlohmann::json;

namespace {

using namespace StrictJSON;

QItem readItem(const json &j) {
    QItem item;
    item.qid = text(j, "qid");
    item.section = text(j, "section");
    item.order = integer(j, "order");
    item.questionZH = text(j, "questionZH");
    item.questionEN = text(j, "questionEN");
    item.kind = text(j, "kind");
    item.options = optionalTexts(j, "options");
    item.record = optionalText(j, "record");
    item.clientAnswer = text(j, "clientAnswer");
    item.consultantValue = text(j, "consultantValue");
    // The status is stored by name, and a name outside the three statuses throws the same Failure
    // as a bad field.
    auto status = qStatusFromText(text(j, "status"));
    if (!status) throw Failure{};
    item.status = *status;
    return item;
}

}  // namespace

const char *qStatusText(QStatus status) {
    switch (status) {
    case QStatus::ok: return "ok";
    case QStatus::needsConfirm: return "needsConfirm";
    case QStatus::confirmed: return "confirmed";
    }
    // Reached only for a value outside the enum's cases, which is then written as "ok".
    return "ok";
}

std::optional<QStatus> qStatusFromText(std::string_view t) {
    // Matching against qStatusText keeps the names that are read identical to the names that are
    // written.
    for (QStatus s : {QStatus::ok, QStatus::needsConfirm, QStatus::confirmed})
        if (t == qStatusText(s)) return s;
    return std::nullopt;
}

json toJSON(const QItem &item) {
    json j = {{"qid", item.qid},
              {"section", item.section},
              {"order", item.order},
              {"questionZH", item.questionZH},
              {"questionEN", item.questionEN},
              {"kind", item.kind},
              {"clientAnswer", item.clientAnswer},
              {"consultantValue", item.consultantValue},
              {"status", qStatusText(item.status)}};
    // Absent options and record are left out instead of being written as null.
    if (item.options) j["options"] = *item.options;
    if (item.record) j["record"] = *item.record;
    return j;
}

json toJSON(const Questionnaire &q) {
    json items = json::array();
    for (const QItem &item : q.items) items.push_back(toJSON(item));
    json j = {{"templateId", q.templateId}, {"importedAt", q.importedAt}, {"items", std::move(items)}};
    // Empty strings are left out here, which the reader's value_or below turns back into empty
    // strings.
    if (!q.respondent.empty()) j["respondent"] = q.respondent;
    if (!q.templateMismatch.empty()) j["templateMismatch"] = q.templateMismatch;
    return j;
}

// Reads a single item on its own, with the same rules as an item inside a questionnaire.
std::optional<QItem> qItemFromJSON(const json &j) {
    try {
        return readItem(j);
    } catch (const Failure &) {
        return std::nullopt;
    }
}

std::optional<Questionnaire> questionnaireFromJSON(const json &j) {
    try {
        Questionnaire q;
        q.templateId = text(j, "templateId");
        q.importedAt = text(j, "importedAt");
        for (const json &item : array(j, "items")) q.items.push_back(readItem(item));
        // Files without these keys read as empty strings, the same value the writer drops.
        q.respondent = optionalText(j, "respondent").value_or("");
        q.templateMismatch = optionalText(j, "templateMismatch").value_or("");
        return q;
    } catch (const Failure &) {
        return std::nullopt;
    }
}

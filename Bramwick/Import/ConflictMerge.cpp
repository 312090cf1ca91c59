/*
 * Merges an archive file with its conflict copy. Both texts are decoded to canonical JSON and
 * turned into a view in which keyed lists (case members, questionnaire items) become objects keyed
 * by their id. A proposal is built from the newer and the older view. proposeMerge lists every
 * field path where the two views differ, with a label and the proposal's value. mergedText applies
 * the per-field choices to the proposal, rebuilds the lists from the recorded order and re-encodes
 * through the kind's decoder; mergeValueText renders a value for the merge sheet.
 */
#include "Import/ConflictMerge.h"

#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <set>

#include "Forms/FormValues.h"
#include "Import/ProfileMerge.h"
#include "Import/RecordFieldLabels.h"
#include "Model/MemberRole.h"
#include "Model/RecordJSON.h"
#include "Questionnaire/QuestionnaireFile.h"

using json = nlohmann::json;
using Pointer = json::json_pointer;

namespace {

// A list whose rows carry their own key is merged row by row: case members by folder name,
// questionnaire items by question id. In the merge's view the list is an object keyed so.
struct KeyedList {
    // list is the array's key in the file; id is the row member that becomes the object key in the
    // view and is removed from the row there.
    const char *list;
    const char *id;
};

// Only these two kinds have a keyed list; for every other kind the view is the file itself.
std::optional<KeyedList> keyedList(MergedFileKind kind) {
    if (kind == MergedFileKind::caseFile) return KeyedList{"members", "folderName"};
    if (kind == MergedFileKind::questionnaire) return KeyedList{"items", "qid"};
    return std::nullopt;
}

// Example: members [{folderName:"a",role:"x"}] becomes members {"a":{role:"x"}}. A key is appended
// to order only on first sight, so calling this for the current file and then the copy leaves the
// current file's keys first, followed by keys only the copy has. A duplicate id keeps the last
// row.
json toView(MergedFileKind kind, json file, std::vector<std::string> &order) {
    const auto keyed = keyedList(kind);
    if (!keyed || !file.contains(keyed->list)) return file;
    json rows = json::object();
    for (const json &row : file[keyed->list]) {
        const std::string key = row.at(keyed->id).get<std::string>();
        json rest = row;
        rest.erase(keyed->id);
        if (!rows.contains(key)) order.push_back(key);
        rows[key] = std::move(rest);
    }
    file[keyed->list] = std::move(rows);
    return file;
}

// Rebuilds the array with the recorded order first, then any remaining keys in object iteration
// order (sorted, with nlohmann's default map). The done set stops a key from being added twice,
// and the id is written back into each row.
json fromView(MergedFileKind kind, json view, const std::vector<std::string> &order) {
    const auto keyed = keyedList(kind);
    if (!keyed || !view.contains(keyed->list) || !view[keyed->list].is_object()) return view;
    const json &rows = view[keyed->list];
    json list = json::array();
    std::set<std::string> done;
    auto add = [&](const std::string &key) {
        if (!rows.contains(key) || !done.insert(key).second) return;
        json row = rows[key];
        row[keyed->id] = key;
        list.push_back(std::move(row));
    };
    for (const std::string &key : order) add(key);
    for (const auto &item : rows.items()) add(item.key());
    view[keyed->list] = std::move(list);
    return view;
}

// The file's text as the canonical JSON of its kind; none when it is not a file of that kind.
std::optional<json> canonical(MergedFileKind kind, const std::string &text) {
    switch (kind) {
    case MergedFileKind::profile:
        // Decoding to the model and converting back gives both sides the model's shape, so they
        // compare field for field.
        if (auto p = decodeProfile(text)) return toJSON(*p);
        return std::nullopt;
    case MergedFileKind::application:
        if (auto a = decodeApplication(text)) return toJSON(*a);
        return std::nullopt;
    case MergedFileKind::caseFile:
        if (auto c = decodeCaseFile(text)) return toJSON(*c);
        return std::nullopt;
    case MergedFileKind::questionnaire:
        if (auto q = decodeQuestionnaire(text)) return toJSON(*q);
        return std::nullopt;
    // A form values file must be a flat object whose members are all strings; anything else is not
    // of this kind.
    case MergedFileKind::formValues: {
        const json j = json::parse(text, nullptr, false);
        if (!j.is_object()) return std::nullopt;
        for (const auto &item : j.items())
            if (!item.value().is_string()) return std::nullopt;
        return j;
    }
    }
    return std::nullopt;
}

// The file text of a merged file, encoded as the archive writes its kind.
std::optional<std::string> encoded(MergedFileKind kind, const json &file) {
    // The merged JSON goes back through the kind's decoder, so a result the decoder rejects yields
    // none instead of a file that cannot be read.
    const std::string text = file.dump();
    switch (kind) {
    case MergedFileKind::profile:
        if (auto p = decodeProfile(text)) return encodeProfile(*p);
        return std::nullopt;
    case MergedFileKind::application:
        if (auto a = decodeApplication(text)) return encodeApplication(*a);
        return std::nullopt;
    case MergedFileKind::caseFile:
        if (auto c = decodeCaseFile(text)) return encodeCaseFile(*c);
        return std::nullopt;
    case MergedFileKind::questionnaire:
        if (auto q = decodeQuestionnaire(text)) return encodeQuestionnaire(*q);
        return std::nullopt;
    case MergedFileKind::formValues: {
        if (!file.is_object()) return std::nullopt;
        FormValues values;
        for (const auto &item : file.items()) {
            if (!item.value().is_string()) return std::nullopt;
            values[item.key()] = item.value().get<std::string>();
        }
        return encodeFormValues(values);
    }
    }
    return std::nullopt;
}

// Every field of a view: a value reached through objects; a list and an empty object are one
// field each. In the order of the view.
void collectFields(const json &j, const Pointer &at, std::vector<std::pair<Pointer, json>> &out) {
    // Example: {"a":{"b":1},"c":[1,2],"d":{}} gives /a/b=1, /c=[1,2] and /d={}; a root that is not
    // an object, or is empty, is one field at the empty pointer.
    if (j.is_object() && !j.empty()) {
        for (const auto &item : j.items()) collectFields(item.value(), at / item.key(), out);
        return;
    }
    out.emplace_back(at, j);
}

// Only null and "" count as empty; false, 0 and an empty list do not, so a newer false overwrites
// an older true.
bool isEmptyValue(const json &j) { return j.is_null() || (j.is_string() && j.get_ref<const std::string &>().empty()); }

// The import rules over any view: the newer side's values overwrite, the empty ones keep the
// older side's, and what only one side has is kept.
json importRulesMerge(const json &older, const json &newer) {
    json merged = older;
    std::vector<std::pair<Pointer, json>> fields;
    collectFields(newer, Pointer(), fields);
    for (const auto &[at, value] : fields)
        if (!merged.contains(at) || !isEmptyValue(value)) merged[at] = value;
    return merged;
}

// Splits a JSON pointer into its unescaped tokens, front first: "/items/q1/status" gives items,
// q1, status.
std::vector<std::string> tokens(const std::string &key) {
    std::vector<std::string> out;
    Pointer p(key);
    while (!p.empty()) {
        out.insert(out.begin(), p.back());
        p.pop_back();
    }
    return out;
}

// Example: {"name","family"} gives "name.family", the form passed to the profile and application
// label lookups.
std::string dotted(const std::vector<std::string> &parts) {
    std::string out;
    for (const std::string &part : parts) out += (out.empty() ? "" : ".") + part;
    return out;
}

QString fieldLabel(MergedFileKind kind, const std::string &key, const json &currentView, const json &copyView) {
    const std::vector<std::string> t = tokens(key);
    const QString whole = QString::fromStdString(dotted(t));
    switch (kind) {
    case MergedFileKind::profile: return profileFieldLabel(dotted(t));
    case MergedFileKind::application: return applicationFieldLabel(dotted(t));
    case MergedFileKind::caseFile:
        if (t.size() >= 2 && t[0] == "members")
            return QStringLiteral("成员“%1”的角色").arg(QString::fromStdString(t[1]));
        return whole;
    case MergedFileKind::questionnaire: {
        if (t.size() == 1 && t[0] == "templateId") return QStringLiteral("问卷模板");
        if (t.size() == 1 && t[0] == "importedAt") return QStringLiteral("导入时间");
        if (t.size() < 2 || t[0] != "items") return whole;
        QString question;
        // The current view's question text wins; the copy's is used only when the current one has
        // no non-empty string.
        for (const json *view : {&currentView, &copyView}) {
            const Pointer q = Pointer("/items") / t[1] / "questionZH";
            if (view->contains(q) && (*view)[q].is_string()) question = QString::fromStdString((*view)[q].get<std::string>());
            if (!question.isEmpty()) break;
        }
        static const std::map<std::string, const char *> parts = {
            {"consultantValue", "顾问确认的值"}, {"status", "状态"}, {"clientAnswer", "客户答案"}};
        QString part;
        if (t.size() >= 3) {
            const auto it = parts.find(t[2]);
            part = it != parts.end() ? QString::fromUtf8(it->second) : QString::fromStdString(t[2]);
        }
        // Example: "/items/q7/status" with a question text gives "问卷 q7（text） · 状态"; a third token
        // outside the map is shown as it stands.
        QString label = QStringLiteral("问卷 ") + QString::fromStdString(t[1]);
        if (!question.isEmpty()) label += QStringLiteral("（%1）").arg(question);
        return part.isEmpty() ? label : label + QStringLiteral(" · ") + part;
    }
    // A form values key is a single token, the form field's name.
    case MergedFileKind::formValues: return QStringLiteral("表单字段 ") + QString::fromStdString(t.empty() ? "" : t[0]);
    }
    return whole;
}

// Names the file in the problem messages.
const char *kindName(MergedFileKind kind) {
    switch (kind) {
    case MergedFileKind::profile: return "profile.json";
    case MergedFileKind::application: return "application.json";
    case MergedFileKind::caseFile: return "case.json";
    case MergedFileKind::questionnaire: return "questionnaire.json";
    case MergedFileKind::formValues: return "表单值文件";
    }
    return "";
}

}  // namespace

std::optional<MergedFileKind> mergedFileKind(const QString &fileName) {
    // Any other name gives none. Example: "IMM5257.values.json" matches the pattern, but
    // "a-b.values.json" does not, because of the hyphen.
    static const QRegularExpression values(QStringLiteral("^[A-Za-z0-9]+\\.values\\.json$"));
    if (fileName == QLatin1String("profile.json")) return MergedFileKind::profile;
    if (fileName == QLatin1String("application.json")) return MergedFileKind::application;
    if (fileName == QLatin1String("case.json")) return MergedFileKind::caseFile;
    if (fileName == QLatin1String("questionnaire.json")) return MergedFileKind::questionnaire;
    if (values.match(fileName).hasMatch()) return MergedFileKind::formValues;
    return std::nullopt;
}

ConflictMergeRead proposeMerge(MergedFileKind kind, const std::string &currentText, const std::string &copyText,
                               bool copyIsNewer) {
    ConflictMergeRead read;
    // The copy is decoded first; if it does not decode, no merge is made and the file stays as it
    // is.
    const auto copy = canonical(kind, copyText);
    if (!copy) {
        read.problem = QStringLiteral("冲突副本无法读取：内容不完整或不是 %1，文件保持原样。").arg(QString::fromUtf8(kindName(kind)));
        return read;
    }
    // With an empty current text the copy stands in for it, so the two sides are equal and no
    // field is listed.
    auto current = currentText.empty() ? copy : canonical(kind, currentText);
    if (!current) {
        read.problem = QStringLiteral("%1 无法读取：内容不完整或无法解析，请先修复或从备份恢复。").arg(QString::fromUtf8(kindName(kind)));
        return read;
    }
    ConflictMerge merge;
    merge.kind = kind;
    // Both views append to the same order, so current rows come first and rows only the copy has
    // follow.
    const json currentView = toView(kind, *current, merge.order);
    const json copyView = toView(kind, *copy, merge.order);
    const json &older = copyIsNewer ? currentView : copyView;
    const json &newer = copyIsNewer ? copyView : currentView;

    // A profile and an application merge exactly as an import does.
    if (kind == MergedFileKind::profile) {
        // These kinds have no keyed list, so their view is the file shape. Their model objects are
        // merged with the older side as the base and the newer side passed in.
        ClientProfile merged = *profileFromJSON(copyIsNewer ? *current : *copy);
        mergeProfile(merged, *profileFromJSON(copyIsNewer ? *copy : *current));
        merge.proposal = toJSON(merged);
    } else if (kind == MergedFileKind::application) {
        VisaApplication merged = *applicationFromJSON(copyIsNewer ? *current : *copy);
        mergeApplication(merged, *applicationFromJSON(copyIsNewer ? *copy : *current));
        merge.proposal = toJSON(merged);
    } else {
        merge.proposal = importRulesMerge(older, newer);
    }

    std::vector<std::pair<Pointer, json>> ours, theirs;
    collectFields(currentView, Pointer(), ours);
    collectFields(copyView, Pointer(), theirs);
    std::vector<Pointer> keys;
    std::set<std::string> seen;
    // The union of both sides' fields: the current file's first, then those only the copy has,
    // each path once.
    for (const auto *side : {&ours, &theirs})
        for (const auto &[at, value] : *side)
            if (seen.insert(at.to_string()).second) keys.push_back(at);
    for (const Pointer &at : keys) {
        MergeField field;
        field.key = at.to_string();
        if (currentView.contains(at)) field.current = currentView[at];
        if (copyView.contains(at)) field.copy = copyView[at];
        // A side without the field stays none, so a field only one side has always differs and is
        // listed.
        if (field.current == field.copy) continue;
        if (merge.proposal.contains(at)) field.proposal = merge.proposal[at];
        field.label = fieldLabel(kind, field.key, currentView, copyView);
        merge.fields.push_back(std::move(field));
    }
    read.merge = std::move(merge);
    return read;
}

std::optional<std::string> mergedText(const ConflictMerge &merge, const std::vector<MergeChoice> &choices,
                                      QString &problem) {
    problem.clear();
    json result = merge.proposal;
    // Choices pair with fields by index; a field without a choice keeps the proposal, and extra
    // choices are ignored.
    for (size_t i = 0; i < merge.fields.size() && i < choices.size(); ++i) {
        if (choices[i] == MergeChoice::proposal) continue;
        const MergeField &field = merge.fields[i];
        const std::optional<json> &value = choices[i] == MergeChoice::current ? field.current : field.copy;
        const Pointer at(field.key);
        if (value) {
            // Assigning through the pointer creates any parent objects the proposal lacks.
            result[at] = *value;
            continue;
        }
        // The side without the field: it goes, and so do the objects it leaves empty.
        if (at.empty() || !result.contains(at)) continue;
        Pointer p = at;
        // Example: removing /members/b when b is the only member erases b, then erases the
        // now-empty members from the root, and stops at the root.
        do {
            const std::string last = p.back();
            p.pop_back();
            result[p].erase(last);
        } while (!p.empty() && result[p].is_object() && result[p].empty());
    }
    // The view goes back to file shape first, because encoding decodes the file form, not the
    // view.
    auto text = encoded(merge.kind, fromView(merge.kind, result, merge.order));
    if (!text)
        problem = QStringLiteral("合并结果不是完整的 %1（缺少必需的内容），未写入。").arg(QString::fromUtf8(kindName(merge.kind)));
    return text;
}

QString mergeValueText(MergedFileKind kind, const std::string &key, const std::optional<json> &value) {
    // A case file field missing on one side is a whole member only that side lists, hence the
    // member wording.
    if (!value) return kind == MergedFileKind::caseFile ? QStringLiteral("（无此成员）") : QStringLiteral("（无）");
    const json &v = *value;
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
    if (v.is_string()) {
        const std::string &s = v.get_ref<const std::string &>();
        if (s.empty()) return QStringLiteral("（空）");
        const std::vector<std::string> t = tokens(key);
        // A role is shown by its label only when the text names a known role; otherwise the raw
        // text is shown.
        if (kind == MergedFileKind::caseFile && !t.empty() && t.back() == "role")
            if (auto role = memberRoleFromText(s)) return QString::fromStdString(memberRoleLabel(*role));
        if (kind == MergedFileKind::questionnaire && !t.empty() && t.back() == "status") {
            if (s == "needsConfirm") return QStringLiteral("待确认");
            if (s == "confirmed") return QStringLiteral("已确认");
            if (s == "ok") return QStringLiteral("按读出的答案");
        }
        return QString::fromStdString(s);
    }
    if (v.is_array()) {
        if (v.empty()) return QStringLiteral("（无）");
        QStringList rows;
        // Example: [{"id":"1","employer":"A","city":"B"}] shows "B · A", because keys iterate
        // sorted, ids and empty texts are left out, and object rows are separated by line breaks.
        for (const json &row : v) {
            if (row.is_string()) {
                rows << QString::fromStdString(row.get<std::string>());
                continue;
            }
            QStringList parts;
            if (row.is_object())
                for (const auto &item : row.items())
                    if (item.key() != "id" && item.value().is_string() && !item.value().get<std::string>().empty())
                        parts << QString::fromStdString(item.value().get<std::string>());
            rows << parts.join(QStringLiteral(" · "));
        }
        // The separator depends on the first row only: the list separator when it is a string,
        // otherwise a line break.
        return rows.join(v.front().is_string() ? QStringLiteral("、") : QStringLiteral("\n"));
    }
    // In a profile only a yes/no question is ever null: the applicant has not answered it.
    if (v.is_null()) return kind == MergedFileKind::profile ? QStringLiteral("（未回答）") : QStringLiteral("（空）");
    // Numbers and any other values are shown as their JSON text.
    return QString::fromStdString(v.dump());
}

/*
 * Reads, migrates, merges and writes a member's "<form id>.values.json". readFormValues reads the
 * file under a size limit, decodes a flat object of strings and carries older keys over to current
 * question paths. mergedFormValues lays non-empty given values over what was read, and
 * mergeFormValues writes the result only when something was taken. A read problem stops a merge
 * before any write, so a file that cannot be read is never written over.
 */
#include "Forms/FormValues.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "Forms/SchemaCache.h"
#include "Model/ArchiveFileRead.h"
#include "Model/AtomicWrite.h"

QString formValuesPath(const QString &memberFolder, const std::string &formId) {
    return QDir(memberFolder).filePath(QString::fromStdString(formId) + QStringLiteral(".values.json"));
}

FormValuesRead readFormValues(const QString &memberFolder, const std::string &formId) {
    const QString path = formValuesPath(memberFolder, formId);
    const QString name = QString::fromStdString(formId) + QStringLiteral(".values.json");
    const ArchiveFileRead read = readArchiveFile(path, kValuesFileLimit);
    // An absent file gives no values and an empty problem text, so a first merge can create the
    // file.
    if (read.status == ArchiveFileRead::Status::absent) return {};
    // Every read or decoding problem gets the same suffix, which tells the user that the file was
    // left as it is.
    const auto kept = [&](QString why) {
        return (why + QStringLiteral("：表单自有的回答无法读取（文件保持原样，请先修复或从 .history 恢复）")).toStdString();
    };
    if (!read.ok()) return {{}, kept(read.problem(name, kValuesFileLimit))};
    // Parsing without exceptions: malformed bytes give a discarded value, which then fails the
    // object check.
    const auto j = nlohmann::json::parse(read.bytes.constData(), read.bytes.constData() + read.bytes.size(), nullptr, false);
    if (!j.is_object()) return {{}, kept(name + QStringLiteral(" 不是完整的 JSON 对象"))};
    FormValues values;
    for (const auto &[key, value] : j.items()) {
        // One value that is not a string makes the whole file undecodable.
        if (!value.is_string()) return {{}, kept(name + QStringLiteral(" 中 %1 的值不是文字").arg(QString::fromStdString(key)))};
        values.emplace(key, value.get<std::string>());
    }
    return {migrateFormValues(std::move(values), SchemaCache::lookup(formId)), {}};
}

FormValues loadFormValues(const QString &memberFolder, const std::string &formId) {
    return readFormValues(memberFolder, formId).values;
}

FormValues migrateFormValues(FormValues values, const std::vector<BWFieldSpec> &schema) {
    std::set<std::string> questions;
    std::map<std::string, std::vector<const std::string *>> byFormerName;
    for (const BWFieldSpec &spec : schema) {
        questions.insert(spec.path);
        if (spec.som.empty()) continue;
        // Indexes are stripped: a som of "form1[0].Page1[0].Name[0]" is grouped under
        // "form1.Page1.Name".
        static const std::regex index("\\[[0-9]+\\]");
        byFormerName[std::regex_replace(spec.som, index, "")].push_back(&spec.path);
    }
    for (auto it = values.begin(); it != values.end();) {
        // Keys that already name a question never move. A key moves only when exactly one question
        // has it as its former name and that question has no value yet.
        auto former = questions.count(it->first) ? byFormerName.end() : byFormerName.find(it->first);
        if (former == byFormerName.end() || former->second.size() != 1 || values.count(*former->second.front())) {
            ++it;
            continue;
        }
        // Inserting into a std::map leaves `it` valid. An entry moved ahead of `it` is visited
        // later, but it now names a question and stays.
        values.emplace(*former->second.front(), std::move(it->second));
        it = values.erase(it);
    }
    return values;
}

std::optional<std::string> encodeFormValues(const FormValues &values) {
    try {
        return nlohmann::json(values).dump();
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;  // a text that is not UTF-8 cannot be encoded
    }
}

bool saveFormValues(const QString &memberFolder, const std::string &formId, const FormValues &values) {
    const auto text = encodeFormValues(values);
    return text && writeFileAtomically(formValuesPath(memberFolder, formId), *text);
}

FormValuesMerge mergedFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values) {
    FormValuesRead stored = readFormValues(memberFolder, formId);
    if (!stored.problem.empty()) return {{}, 0, std::move(stored.problem)};
    FormValuesMerge merge{std::move(stored.values), 0, {}};
    for (const auto &[path, value] : values) {
        // An empty given value neither sets nor clears a stored one, so an input field that is
        // blank keeps the stored answer, and only non-empty entries count as taken.
        if (value.empty()) continue;
        merge.values[path] = value;
        ++merge.taken;
    }
    return merge;
}

FormValuesMerge mergeFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values) {
    FormValuesMerge merge = mergedFormValues(formId, memberFolder, values);
    // Nothing taken: the file stays as it is.
    if (merge.problem.empty() && merge.taken > 0 && !saveFormValues(memberFolder, formId, merge.values))
        merge.problem = (QStringLiteral("无法写入表单自有的回答：") + lastWriteProblem()).toStdString();
    return merge;
}

#include "Forms/FormValues.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "Forms/SchemaCache.h"
#include "Model/AtomicWrite.h"

QString formValuesPath(const QString &memberFolder, const std::string &formId) {
    return QDir(memberFolder).filePath(QString::fromStdString(formId) + QStringLiteral(".values.json"));
}

FormValues loadFormValues(const QString &memberFolder, const std::string &formId) {
    QFile file(formValuesPath(memberFolder, formId));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto j = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!j.is_object()) return {};
    FormValues values;
    for (const auto &[path, value] : j.items()) {
        // One value that is not a string makes the whole file undecodable.
        if (!value.is_string()) return {};
        values.emplace(path, value.get<std::string>());
    }
    return migrateFormValues(std::move(values), SchemaCache::lookup(formId));
}

FormValues migrateFormValues(FormValues values, const std::vector<BWFieldSpec> &schema) {
    std::set<std::string> questions;
    std::map<std::string, std::vector<const std::string *>> byFormerName;
    for (const BWFieldSpec &spec : schema) {
        questions.insert(spec.path);
        if (spec.som.empty()) continue;
        static const std::regex index("\\[[0-9]+\\]");
        byFormerName[std::regex_replace(spec.som, index, "")].push_back(&spec.path);
    }
    for (auto it = values.begin(); it != values.end();) {
        auto former = questions.count(it->first) ? byFormerName.end() : byFormerName.find(it->first);
        if (former == byFormerName.end() || former->second.size() != 1 || values.count(*former->second.front())) {
            ++it;
            continue;
        }
        values.emplace(*former->second.front(), std::move(it->second));
        it = values.erase(it);
    }
    return values;
}

bool saveFormValues(const QString &memberFolder, const std::string &formId, const FormValues &values) {
    std::string text;
    try {
        text = nlohmann::json(values).dump();
    } catch (const nlohmann::json::exception &) {
        return false;  // a text that is not UTF-8 cannot be encoded; nothing is written
    }
    return writeFileAtomically(formValuesPath(memberFolder, formId), text);
}

int mergeFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values) {
    FormValues stored = loadFormValues(memberFolder, formId);
    int taken = 0;
    for (const auto &[path, value] : values) {
        if (value.empty()) continue;
        stored[path] = value;
        ++taken;
    }
    // Nothing taken: the file stays as it is (an undecodable one is not replaced by an empty map).
    if (taken > 0) saveFormValues(memberFolder, formId, stored);
    return taken;
}

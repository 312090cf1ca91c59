#include "Forms/SchemaCache.h"

#include <QFile>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Model/AppResources.h"

namespace SchemaCache {
namespace {

std::mutex cacheMutex;
std::map<std::string, std::vector<BWFieldSpec>> cache;

// The specifications of "<id>.schema.json"; empty when the file is missing or does not decode.
std::vector<BWFieldSpec> readSchema(const std::string &formId) {
    const QString path = resourcePath(QString::fromStdString(formId) + QStringLiteral(".schema.json"));
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto j = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!j.is_object()) return {};
    auto fields = j.find("fields");
    if (fields == j.end() || !fields->is_array()) return {};
    try {
        return fields->get<std::vector<BWFieldSpec>>();
    } catch (const nlohmann::json::exception &) {
        return {};
    }
}

}  // namespace

std::vector<BWFieldSpec> lookup(const std::string &formId) {
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(formId); it != cache.end()) return it->second;
    }
    // Decoding happens outside the lock; when two threads race, the first insert is kept.
    std::vector<BWFieldSpec> specs = readSchema(formId);
    if (specs.empty()) return specs;
    std::lock_guard lock(cacheMutex);
    return cache.try_emplace(formId, std::move(specs)).first->second;
}

}  // namespace SchemaCache

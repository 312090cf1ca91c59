/*
 * Loads questionnaire templates from the application's resources and keeps each decoded one in a
 * process-wide map guarded by a single mutex. loadTemplate checks the identifier, then the map,
 * then reads and decodes the file. shippedTemplateIds lists the questionnaires folder directly and
 * does not touch the cache.
 */
#include "Questionnaire/TemplateCache.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <mutex>

#include "Model/AppResources.h"

namespace {

std::mutex cacheMutex;
std::map<std::string, QTemplate> &cache() {
    // A function-local static, built on first use.
    static std::map<std::string, QTemplate> templates;
    return templates;
}

bool isPlainName(const std::string &id) {
    // The length 3 keeps the NUL inside the set; the literal alone would end at it.
    return !id.empty() && id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<QTemplate> readTemplateResource(const std::string &templateId) {
    const QString fileName = QString::fromStdString(templateId) + QStringLiteral(".json");
    QString path = resourcePath(QStringLiteral("questionnaires/") + fileName);
    if (path.isEmpty()) path = resourcePath(fileName);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeTemplate(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace

std::vector<std::string> shippedTemplateIds() {
    std::vector<std::string> ids;
    const QString resources = resourcesFolder();
    if (resources.isEmpty()) return ids;
    for (const QString &name : QDir(resources + QStringLiteral("/questionnaires")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        ids.push_back(name.chopped(5).toStdString());
    return ids;
}

std::optional<QTemplate> loadTemplate(const std::string &templateId) {
    if (!isPlainName(templateId)) return std::nullopt;
    // The lock is held through the file read, so two threads asking for the same uncached template
    // read it once, and all other lookups wait meanwhile.
    std::lock_guard<std::mutex> lock(cacheMutex);
    // The cached template is returned by value.
    if (auto it = cache().find(templateId); it != cache().end()) return it->second;
    auto loaded = readTemplateResource(templateId);
    if (loaded) cache().emplace(templateId, *loaded);
    return loaded;
}

/*
 * Loads the mappings of the two listed form ids once, each from its resource "<id>.map.json", and
 * finds one by id. A mapping whose resource is missing, cannot be opened or fails to decode is
 * left out of the catalogue.
 */
#include "Forms/FormCatalog.h"

#include <QFile>
#include <mutex>

#include "Model/AppResources.h"

namespace {

std::optional<FormMapping> readMapping(const char *id) {
    const QString path = resourcePath(QString::fromLatin1(id) + QStringLiteral(".map.json"));
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return decodeFormMapping(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace

const std::vector<FormMapping> &formCatalog() {
    static std::once_flag once;
    static std::vector<FormMapping> catalog;
    // call_once makes the first caller fill the vector while any concurrent caller waits. The
    // vector never changes afterwards, so the references and pointers handed out stay valid.
    std::call_once(once, [] {
        for (const char *id : {"IMM5257", "IMM1295"})
            if (auto mapping = readMapping(id)) catalog.push_back(std::move(*mapping));
    });
    return catalog;
}

const FormMapping *catalogForm(std::string_view id) {
    for (const FormMapping &m : formCatalog())
        if (m.id == id) return &m;
    return nullptr;
}

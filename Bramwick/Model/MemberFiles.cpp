#include "Model/MemberFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Model/AppStore.h"
#include "Model/RecordJSON.h"

namespace {

std::optional<std::string> readText(const QString &memberFolder, const char *name) {
    QFile file(QDir(memberFolder).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

}  // namespace

std::optional<ClientProfile> readMemberProfile(const QString &memberFolder) {
    auto text = readText(memberFolder, AppStore::profileName);
    return text ? decodeProfile(*text) : std::nullopt;
}

std::optional<Application> readMemberApplication(const QString &memberFolder) {
    auto text = readText(memberFolder, AppStore::applicationName);
    return text ? decodeApplication(*text) : std::nullopt;
}

MemberRecordsRead readMemberRecords(const QString &memberFolder) {
    MemberRecordsRead read;
    const QDir dir(memberFolder);
    if (QFileInfo::exists(dir.filePath(AppStore::profileName))) {
        if (auto p = readMemberProfile(memberFolder)) read.profile = std::move(*p);
        else read.problem = QStringLiteral("profile.json 无法读取或内容不完整（文件保持原样，请先修复或从备份恢复）");
    } else {
        read.profile.displayName = QFileInfo(memberFolder).fileName().toStdString();
    }
    if (QFileInfo::exists(dir.filePath(AppStore::applicationName))) {
        if (auto a = readMemberApplication(memberFolder)) read.application = std::move(*a);
        else if (read.problem.isEmpty())
            read.problem = QStringLiteral("application.json 无法读取或内容不完整（文件保持原样，请先修复或从备份恢复）");
    }
    return read;
}

#include "Model/MemberFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Model/AppStore.h"
#include "Model/ArchiveFileRead.h"
#include "Model/RecordJSON.h"

namespace {

std::optional<std::string> readText(const QString &memberFolder, const char *name) {
    const ArchiveFileRead read = readArchiveFile(QDir(memberFolder).filePath(QString::fromLatin1(name)), kRecordFileLimit);
    if (!read.ok()) return std::nullopt;
    return read.bytes.toStdString();
}

// Why a record file that is there did not read: its own reason, else that it does not decode.
QString unreadable(const QString &memberFolder, const char *name) {
    const QString path = QDir(memberFolder).filePath(QString::fromLatin1(name));
    const ArchiveFileRead read = readArchiveFile(path, kRecordFileLimit);
    const QString why = read.ok() ? QString::fromLatin1(name) + QStringLiteral(" 无法读取：内容不完整或无法解析") : read.problem(QString::fromLatin1(name), kRecordFileLimit);
    return why + QStringLiteral("（文件保持原样，请先修复或从备份恢复）");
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
    // A link counts as there, even one that leads nowhere: it is refused, never written through.
    const auto there = [&](const char *name) {
        const QFileInfo info(dir.filePath(QString::fromLatin1(name)));
        return info.exists() || info.isSymLink();
    };
    if (there(AppStore::profileName)) {
        if (auto p = readMemberProfile(memberFolder)) read.profile = std::move(*p);
        else read.problem = unreadable(memberFolder, AppStore::profileName);
    } else {
        read.profile.displayName = QFileInfo(memberFolder).fileName().toStdString();
    }
    if (there(AppStore::applicationName)) {
        if (auto a = readMemberApplication(memberFolder)) read.application = std::move(*a);
        else if (read.problem.isEmpty()) read.problem = unreadable(memberFolder, AppStore::applicationName);
    }
    return read;
}

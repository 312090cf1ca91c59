/*
 * Reads one member folder's profile and application through the archive's size-limited reader and
 * decodes them. readMemberProfile and readMemberApplication turn every failure into none.
 * readMemberRecords tells a missing file, which gives the default record, from one that is there
 * but unusable, whose reason goes into problem.
 */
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
    // Every read failure, a missing file included, becomes none here, so callers of the two
    // single-record readers cannot tell them apart.
    if (!read.ok()) return std::nullopt;
    return read.bytes.toStdString();
}

}  // namespace

std::optional<ClientProfile> readMemberProfile(const QString &memberFolder) {
    auto text = readText(memberFolder, AppStore::profileName);
    return text ? decodeProfile(*text) : std::nullopt;
}

std::optional<VisaApplication> readMemberApplication(const QString &memberFolder) {
    auto text = readText(memberFolder, AppStore::applicationName);
    return text ? decodeApplication(*text) : std::nullopt;
}

MemberRecordsRead readMemberRecords(const QString &memberFolder) {
    MemberRecordsRead read;
    const QDir dir(memberFolder);
    const QString kept = QStringLiteral("（文件保持原样，请先修复或从备份恢复）");
    // A link in a record's place counts as there, even one that leads nowhere: it is refused,
    // never written through.
    QString why;
    // No record and an empty `why` are taken as a missing file, which gives the default profile
    // named after the folder. A non-empty `why` is reported instead, and the default profile is
    // left without that name.
    if (auto p = readRecordFile(dir.filePath(QString::fromLatin1(AppStore::profileName)), kRecordFileLimit,
                                [](const std::string &text) { return decodeProfile(text); }, why))
        read.profile = std::move(*p);
    else if (!why.isEmpty())
        read.problem = why + kept;
    else
        read.profile.displayName = QFileInfo(memberFolder).fileName().toStdString();
    if (auto a = readRecordFile(dir.filePath(QString::fromLatin1(AppStore::applicationName)), kRecordFileLimit,
                                [](const std::string &text) { return decodeApplication(text); }, why))
        read.application = std::move(*a);
    else if (!why.isEmpty() && read.problem.isEmpty())
        read.problem = why + kept;
    return read;
}

/*
 * Reads a member's records under the member's lock, then merges imported records into them and
 * writes only what changed. readMemberForImport takes the lock before reading and stores it inside
 * MemberRecords, so the lock lasts as long as the caller keeps those records, through
 * mergeAndSave. mergeAndSave merges into copies and compares them with the records as read to list
 * the changed fields. It refuses a change of identity, keeps a history copy, and then writes the
 * changed records together with any extra files.
 */
#include "cli/MemberImport.h"

#include <QDir>
#include <QFileInfo>

#include "Import/ProfileMerge.h"
#include "Model/AppStore.h"
#include "Model/MemberFiles.h"
#include "Model/AtomicWrite.h"
#include "Model/RecordHistory.h"
#include "Model/RecordJSON.h"

std::variant<MemberRecords, QString> readMemberForImport(const QString &memberFolder) {
    const QString folder = QDir(memberFolder).absolutePath();
    if (!QFileInfo(folder).isDir()) return QStringLiteral("文件夹不存在");
    // Shared ownership lets MemberRecords be moved and copied while a single lock stays held. The
    // lock is released when the last copy goes.
    auto lock = std::make_shared<MemberLock>(folder);
    if (!lock->locked()) return lock->problem();
    MemberRecordsRead read = readMemberRecords(folder);
    if (!read.problem.isEmpty()) return read.problem;
    return MemberRecords{folder, std::move(read.profile), std::move(read.application), std::move(lock)};
}

bool takeReplaceIdentityOption(QStringList &args) { return args.removeAll(QStringLiteral("--replace-identity")) > 0; }

MergedChanges mergeAndSave(const MemberRecords &member, const ImportedRecords &imported, bool replaceIdentity,
                           const std::vector<std::pair<QString, QByteArray>> &more) {
    ClientProfile profile = member.profile;
    VisaApplication application = member.application;
    mergeImported(profile, application, imported);
    // The two empty members are the identity changes and errorText, which are filled in below.
    MergedChanges changes{changedFields(member.profile, profile), changedFields(member.application, application), {}, {}};
    changes.identity = identityChanges(member.profile, profile);
    if (!changes.identity.empty() && !replaceIdentity) {
        changes.errorText = QStringLiteral("导入会改变成员的身份（%1）：没有写入任何内容。确是同一人时加 --replace-identity")
                                .arg(QString::fromStdString(describeIdentityChanges(changes.identity)));
        return changes;
    }
    if (!keepRecordsBeforeChange(member.folder)) {
        // A .history that is a symbolic link gets the fixed kHistoryNotOwn message instead of
        // whatever the last write reported.
        const QString why = QFileInfo(recordHistoryFolder(member.folder)).isSymLink() ? kHistoryNotOwn : lastWriteProblem();
        changes.errorText = QStringLiteral("无法先保存成员的现有资料（.history）：%1；未导入").arg(why);
        return changes;
    }
    // The extra files come first, then profile.json and application.json, each only if its fields
    // changed. With no changes and no extra files, nothing is written and errorText stays empty.
    std::vector<std::pair<QString, QByteArray>> files = more;
    if (!changes.profile.empty())
        files.emplace_back(QDir(member.folder).filePath(QString::fromLatin1(AppStore::profileName)),
                           QByteArray::fromStdString(encodeProfile(profile)));
    if (!changes.application.empty())
        files.emplace_back(QDir(member.folder).filePath(QString::fromLatin1(AppStore::applicationName)),
                           QByteArray::fromStdString(encodeApplication(application)));
    if (!files.empty() && !writeFilesTogether(files))
        changes.errorText = QStringLiteral("无法写入成员资料（%1），未导入：成员的资料保持原样").arg(lastWriteProblem());
    return changes;
}

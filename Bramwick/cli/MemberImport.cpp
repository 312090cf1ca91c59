#include "cli/MemberImport.h"

#include <QDir>
#include <QFileInfo>

#include "Import/ProfileMerge.h"
#include "Model/AppStore.h"
#include "Model/MemberFiles.h"
#include "Model/RecordHistory.h"

std::variant<MemberRecords, QString> readMemberForImport(const QString &memberFolder) {
    const QString folder = QDir(memberFolder).absolutePath();
    if (!QFileInfo(folder).isDir()) return QStringLiteral("文件夹不存在");
    auto lock = std::make_shared<MemberLock>(folder);
    if (!lock->locked()) return lock->problem();
    MemberRecordsRead read = readMemberRecords(folder);
    if (!read.problem.isEmpty()) return read.problem;
    return MemberRecords{folder, std::move(read.profile), std::move(read.application), std::move(lock)};
}

bool takeReplaceIdentityOption(QStringList &args) { return args.removeAll(QStringLiteral("--replace-identity")) > 0; }

MergedChanges mergeAndSave(const MemberRecords &member, const ImportedRecords &imported, bool replaceIdentity,
                           const std::function<bool()> &writeMore) {
    ClientProfile profile = member.profile;
    Application application = member.application;
    mergeProfile(profile, imported.profile);
    mergeApplication(application, imported.application);
    MergedChanges changes{changedFields(member.profile, profile), changedFields(member.application, application), {}, {}};
    changes.identity = identityChanges(member.profile, profile);
    if (!changes.identity.empty() && !replaceIdentity) {
        changes.errorText = QStringLiteral("导入会改变成员的身份（%1）：没有写入任何内容。确是同一人时加 --replace-identity")
                                .arg(QString::fromStdString(describeIdentityChanges(changes.identity)));
        return changes;
    }
    if (!keepRecordsBeforeChange(member.folder)) {
        changes.errorText = QStringLiteral("无法先保存成员的现有资料（.history），未导入");
        return changes;
    }
    if (writeMore && !writeMore()) {
        changes.errorText = QStringLiteral("无法写入表单自有字段");
        return changes;
    }
    if (!changes.profile.empty() && !AppStore::saveProfile(profile, member.folder))
        changes.errorText = QStringLiteral("无法写入 profile.json（成员文件夹只读或磁盘已满）");
    else if (!changes.application.empty() && !AppStore::saveApplication(application, member.folder))
        changes.errorText = QStringLiteral("无法写入 application.json（成员文件夹只读或磁盘已满）");
    return changes;
}

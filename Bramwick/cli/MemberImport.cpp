#include "cli/MemberImport.h"

#include <QDir>
#include <QFileInfo>

#include "Import/ProfileMerge.h"
#include "Model/AppStore.h"
#include "Model/MemberFiles.h"

std::variant<MemberRecords, QString> readMemberForImport(const QString &memberFolder) {
    const QString folder = QDir(memberFolder).absolutePath();
    if (!QFileInfo(folder).isDir()) return QStringLiteral("member folder does not exist");
    auto lock = std::make_shared<MemberLock>(folder);
    if (!lock->locked()) return lock->problem();
    MemberRecordsRead read = readMemberRecords(folder);
    if (!read.problem.isEmpty()) return read.problem;
    return MemberRecords{folder, std::move(read.profile), std::move(read.application), std::move(lock)};
}

MergedChanges mergeAndSave(const MemberRecords &member, const ImportedRecords &imported) {
    ClientProfile profile = member.profile;
    Application application = member.application;
    mergeProfile(profile, imported.profile);
    mergeApplication(application, imported.application);
    MergedChanges changes{changedFields(member.profile, profile), changedFields(member.application, application), {}};
    if (!changes.profile.empty() && !AppStore::saveProfile(profile, member.folder))
        changes.errorText = QStringLiteral("could not write profile.json");
    else if (!changes.application.empty() && !AppStore::saveApplication(application, member.folder))
        changes.errorText = QStringLiteral("could not write application.json");
    return changes;
}

#pragma once
// What the import commands share: reading the member's records before an import, and merging
// the imported records into them and writing only what changed.
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Import/IdentityCheck.h"
#include "Import/ProfileImport.h"
#include "Model/MemberLock.h"

struct MemberRecords {
    QString folder;  // absolute
    ClientProfile profile;
    VisaApplication application;  // a default one when the member has no application.json
    // Held from the read to the end of the merge and write: two imports at once both land.
    std::shared_ptr<MemberLock> lock;
};

// The member's records, read under the member's lock, or the message why they cannot be read (the
// folder does not exist, the lock is held elsewhere, a record file that is there but does not
// read). A missing record file gives the default record.
std::variant<MemberRecords, QString> readMemberForImport(const QString &memberFolder);

struct MergedChanges {
    std::vector<std::string> profile;      // changed fields of profile.json
    std::vector<std::string> application;  // changed fields of application.json
    std::vector<IdentityChange> identity;  // set when the import was refused for changing who the member is
    QString errorText;                     // set when nothing (or not all) was written
};

// mergeImported: mergeProfile, then mergeApplication. An import that would change who the member is (family or
// given name, date of birth, passport number) is refused, and nothing written, unless
// replaceIdentity. Before anything is written the member's records are kept (RecordHistory); then
// each record whose fields changed and the `more` files (the form's own values of a PDF import)
// are written together: all of them, or none.
MergedChanges mergeAndSave(const MemberRecords &member, const ImportedRecords &imported, bool replaceIdentity,
                           const std::vector<std::pair<QString, QByteArray>> &more = {});

// Takes "--replace-identity" out of the arguments; true when it was there.
bool takeReplaceIdentityOption(QStringList &args);

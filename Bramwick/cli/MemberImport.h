#pragma once
// What the import commands share: reading the member's records before an import, and merging
// the imported records into them and writing only what changed.
#include <QString>
#include <string>
#include <variant>
#include <vector>

#include "Import/ProfileImport.h"

struct MemberRecords {
    QString folder;  // absolute
    ClientProfile profile;
    Application application;  // a default one when the member has no application.json
};

// The member's records, or the message why they cannot be read (the folder does not exist, no
// readable profile.json, an application.json that does not read).
std::variant<MemberRecords, QString> readMemberForImport(const QString &memberFolder);

struct MergedChanges {
    std::vector<std::string> profile;      // changed fields of profile.json
    std::vector<std::string> application;  // changed fields of application.json
    QString errorText;                     // set when a record could not be written
};

// mergeProfile, then mergeApplication; writes each record whose fields changed.
MergedChanges mergeAndSave(const MemberRecords &member, const ImportedRecords &imported);

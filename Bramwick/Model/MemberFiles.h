#pragma once
// Reading one member folder's records on their own (tools that work on a member folder without
// loading the whole archive). Writing goes through AppStore::saveProfile / saveApplication.
#include <QString>
#include <optional>

#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

// None when the file is missing, unreadable or does not decode.
std::optional<ClientProfile> readMemberProfile(const QString &memberFolder);
std::optional<VisaApplication> readMemberApplication(const QString &memberFolder);

// The member's records as the archive loads them: a missing record file gives the default record
// (the profile's display name is the folder's name); a file that is there but does not read gives
// the reason, and the caller must not write over it.
struct MemberRecordsRead {
    ClientProfile profile;
    VisaApplication application;
    QString problem;  // empty when both records are usable
};
MemberRecordsRead readMemberRecords(const QString &memberFolder);

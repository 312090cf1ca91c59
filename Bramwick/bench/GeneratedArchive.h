/*
 * Builds benchmark archives in temporary folders that live until the process ends, one folder per
 * case count. Each case folder holds case.json listing three members, member 0 as principal and
 * the others as children; each member folder holds its own profile.json and the same
 * application.json.
 */
#pragma once
// Generated archives for the benchmarks: `cases` cases of 3 members each, made from the sample
// records, written once per process (plain writes: the benchmarks measure reading, not fsync).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "Model/AppStore.h"
#include "Model/RecordJSON.h"
#include "Model/SampleData.h"

inline void writePlain(const QString &path, const std::string &text) {
    QFile f(path);
    // Open failures are ignored, so a missing file shows up only when the archive is read.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.data(), qint64(text.size()));
}

inline QString generatedArchive(int cases) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    // operator[] inserts an empty pointer for a new count, which the check below fills; a repeated
    // call with the same count returns the existing folder without writing.
    auto &dir = made[cases];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QString root = dir->path();
        const std::vector<ClientProfile> people = demoProfiles();
        const VisaApplication application = demoWorkApplication();
        const std::string applicationText = encodeApplication(application);
        for (int c = 0; c < cases; ++c) {
            const QString caseFolder = root + QStringLiteral("/Case %1 家庭").arg(c);
            CaseFile caseFile;
            for (int m = 0; m < 3; ++m) {
                const QString name = QStringLiteral("member %1").arg(m);
                QDir().mkpath(caseFolder + "/" + name);
                ClientProfile p = people[size_t(m) % people.size()];
                p.displayName = (name + QStringLiteral(" %1").arg(c)).toStdString();
                // Passport numbers are unique across the archive: case 2, member 1 gives
                // E10000007.
                p.passport.number = "E" + std::to_string(10000000 + c * 3 + m);
                writePlain(caseFolder + "/" + name + "/profile.json", encodeProfile(p));
                writePlain(caseFolder + "/" + name + "/application.json", applicationText);
                caseFile.members.push_back({name.toStdString(), m == 0 ? MemberRole::principal : MemberRole::child});
            }
            writePlain(caseFolder + "/case.json", encodeCaseFile(caseFile));
        }
    }
    return dir->path();
}

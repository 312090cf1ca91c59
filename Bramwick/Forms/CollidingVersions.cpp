/*
 * Keeps both fills when the file synchroniser left a conflict copy of a filled version: each copy
 * is renamed to a free version name of its form and member, and the matching copy of its check
 * summary follows. The version-name pattern decides which conflict copies count and gives the base
 * for the new name.
 */
#include "Forms/CollidingVersions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "Forms/FillWorkflow.h"
#include "Forms/MemberForms.h"
#include "Model/ConflictCopy.h"

namespace {

// "<form id>_<name>_v<n>.pdf": the base "<form id>_<name>" and the number.
const QRegularExpression &versionName() {
    // Built once. Group 1 is the base and group 2 the number: "imm5257e_member_v3.pdf" gives
    // "imm5257e_member" and "3". The pattern is anchored on "_v<digits>.pdf", so the greedy base
    // stops before the last "_v".
    static const QRegularExpression name(QStringLiteral("^([A-Za-z0-9]+_.*)_v([0-9]{1,9})\\.pdf$"));
    return name;
}

bool isFilledVersion(const QString &fileName) { return versionName().match(fileName).hasMatch(); }

}  // namespace

std::vector<RenamedVersion> keepCollidingVersions(const QString &memberFolder) {
    std::vector<RenamedVersion> renamed;
    const std::vector<ConflictCopy> copies = conflictCopiesIn(memberFolder, isFilledVersion);
    if (copies.empty()) return renamed;
    // The copies of the versions' check summaries, to go with them.
    const std::vector<ConflictCopy> summaries = conflictCopiesIn(memberFolder, [](const QString &name) {
        // ".check.json" is 11 characters, so "x_v3.pdf.check.json" is tested as "x_v3.pdf".
        return name.endsWith(QLatin1String(".pdf.check.json")) && isFilledVersion(name.chopped(11));
    });
    const QDir dir(memberFolder);
    for (const ConflictCopy &copy : copies) {
        const std::string base = versionName().match(copy.originalName).captured(1).toStdString();
        // A failed rename whose target now exists means another file took that name, so another
        // name is asked for, up to 100 times.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString target = nextOutputURL(memberFolder, base);
            // QFile::rename never replaces an existing file.
            if (QFile::rename(copy.path, target)) {
                renamed.push_back({copy.path, target});
                // Only the summary from the same conflict goes with the copy: the same original
                // name plus ".check.json", and the same tool, device and stamp. Whether that
                // rename works is not checked.
                for (const ConflictCopy &s : summaries)
                    if (s.originalName == copy.originalName + QStringLiteral(".check.json") && s.tool == copy.tool &&
                        s.device == copy.device && s.stamp == copy.stamp)
                        QFile::rename(s.path, checkSummaryPath(target));
                break;
            }
            if (!QFileInfo::exists(target)) break;  // the folder refuses: the copy stays as it is
        }
    }
    return renamed;
}

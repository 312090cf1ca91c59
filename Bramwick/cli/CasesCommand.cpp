// bramwick-cli cases [ARCHIVE]: the archive as the store loads it, with each case's and member's
// folder path (so the output can drive `fill` over a whole archive), and the conflict copies a
// file synchroniser left of each member's and case's files.
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Model/AppStore.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {

QString folderNameOf(const QString &path) { return QFileInfo(path).fileName(); }

// Conflict copies by file name, with the file each copies and where it came from.
nlohmann::json conflictsJSON(const std::vector<ConflictCopy> &copies) {
    nlohmann::json list = nlohmann::json::array();
    for (const ConflictCopy &c : copies)
        list.push_back({{"file", folderNameOf(c.path).toStdString()},
                        {"of", c.originalName.toStdString()},
                        {"tool", syncToolName(c.tool).toStdString()},
                        {"device", c.device.toStdString()}});
    return list;
}

// The archive as the store holds it, one entry per case in store order.
nlohmann::json archiveJSON(const AppStore &store) {
    nlohmann::json cases = nlohmann::json::array();
    for (const CaseItem &c : store.cases()) {
        nlohmann::json members = nlohmann::json::array();
        for (const MemberItem &m : c.members) {
            members.push_back({{"folder", m.folder.toStdString()},
                               {"folderName", folderNameOf(m.folder).toStdString()},
                               {"role", memberRoleText(m.role)},
                               {"displayName", m.profile.displayName},
                               {"kind", applicationKindText(m.application.kind)},
                               {"program", m.application.program}});
            if (!m.problem.isEmpty()) members.back()["problem"] = m.problem.toStdString();
            if (!m.conflicts.empty()) members.back()["conflicts"] = conflictsJSON(m.conflicts);
        }
        nlohmann::json item = {{"folder", c.folder.toStdString()},
                               {"folderName", folderNameOf(c.folder).toStdString()},
                               {"members", std::move(members)}};
        if (!c.problem.isEmpty()) item["problem"] = c.problem.toStdString();
        if (!c.conflicts.empty()) item["conflicts"] = conflictsJSON(c.conflicts);
        if (!c.notes.isEmpty()) {
            item["notes"] = nlohmann::json::array();
            for (const QString &note : c.notes) item["notes"].push_back(note.toStdString());
        }
        cases.push_back(std::move(item));
    }
    return cases;
}

}  // namespace

int runCases(const QStringList &args) {
    if (args.size() > 1) {
        printErr(QStringLiteral("usage: bramwick-cli cases [ARCHIVE]"));
        return kUsageError;
    }
    if (args.isEmpty()) {
        AppStore store; // remembered folder, else the default folder with its sample cases
        std::fputs(prettyJSONText(archiveJSON(store)).c_str(), stdout);
        return 0;
    }
    const QString folder = args.front();
    if (const QString problem = folderProblem(folder); !problem.isEmpty()) {
        printErr(QStringLiteral("bramwick-cli cases: %1: %2").arg(folder, problem));
        return 1;
    }
    AppStore store(AppStore::StartUp::none);
    store.openFolder(folder);
    std::fputs(prettyJSONText(archiveJSON(store)).c_str(), stdout);
    return 0;
}

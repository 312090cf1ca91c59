#pragma once
// Conflict copies: when two computers change the same file of a shared archive while apart, the
// file synchroniser keeps one version under the file's name and the other beside it under a
// name of its own. Syncthing, Nextcloud and Dropbox each name that copy their way; this unit
// reads those names back to the file they are a copy of.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

enum class SyncTool { syncthing, nextcloud, dropbox };

struct ConflictCopy {
    QString path;          // the copy (absolute path); empty when only a name was read
    QString originalName;  // the file it is a copy of: "profile.json"
    SyncTool tool = SyncTool::syncthing;
    QString device;        // what the name says of where it came from ("ABCDEFG", "Wang"); may be empty
    QString stamp;         // the date (and time) in the name, as "2026-12-13 10:15:00" or "2026-12-13"
    bool operator==(const ConflictCopy &) const = default;
};

// The copy a file name describes, or none when the name is no conflict copy of any of the three
// tools:
//   Syncthing  "profile.sync-conflict-20261213-101500-ABCDEFG.json"
//   Nextcloud  "profile (conflicted copy 2026-12-13 101500).json"
//   Dropbox    "profile (Wang's conflicted copy 2026-12-13).json"
std::optional<ConflictCopy> parseConflictName(const QString &fileName);

// "Syncthing", "Nextcloud", "Dropbox".
QString syncToolName(SyncTool tool);

// Where the copy came from, for the consultant: "Syncthing · 设备 ABCDEFG", "Dropbox · Wang".
QString conflictOrigin(const ConflictCopy &copy);

// The files of a member folder that have conflict copies the archive resolves by merging:
// profile.json, application.json, questionnaire.json and the forms' "<id>.values.json".
bool isMergedMemberFile(const QString &fileName);

// The conflict copies in `folder` (not its subfolders) of the files `owned` accepts, sorted by
// file name. Only regular files count.
std::vector<ConflictCopy> conflictCopiesIn(const QString &folder, const std::function<bool(const QString &)> &owned);

#pragma once
// The one way archive files are written, the same writer as the form engine's
// (engine/src/atomic/atomic_write.h): the bytes go to a hidden temporary file in the same folder
// (".<name>.bwtmp-<12 hex digits>", readable by its owner only), which is flushed to disk and then
// renamed over the target. A reader sees the old file or the new one, never a part; a failure
// leaves the old file whole and removes the temporary.
//
// A writer that dies between creating its temporary and the rename (a crash, kill -9, power loss)
// leaves the temporary behind: removeStaleTemporaries, run when a folder is loaded, removes those.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

bool writeFileAtomically(const QString &path, const QByteArray &bytes);
bool writeFileAtomically(const QString &path, std::string_view bytes);
// Several files of one change (an import's records and form values): every temporary is written
// and flushed first, and only then are they renamed over their targets. When any cannot be
// written (a full disk), none of the files changes.
bool writeFilesTogether(const std::vector<std::pair<QString, QByteArray>> &files);
// Why the last failed write of this thread failed, in the consultant's words ("磁盘已满", …).
QString lastWriteProblem();

// How long a temporary may live before it counts as left behind: far longer than any running
// writer holds one (a record file is written and synced in milliseconds).
inline constexpr std::chrono::seconds staleTemporaryAge{300};

// True for the names of temporaries this writer and the form engine's make, and for those of the
// writer of earlier versions (QSaveFile: "<record>.json.XXXXXX" for the archive's own record files).
bool isAtomicWriteTemporary(const QString &fileName);

// Removes from `folder` (not its subfolders) the temporaries named as above whose last change is
// at least `staleAfter` old. Gives how many were removed; nothing else is ever touched.
int removeStaleTemporaries(const QString &folder, std::chrono::seconds staleAfter = staleTemporaryAge);

// The steps of one write, for tests that stop a writer at each of them.
enum class AtomicWriteStep { created, halfWritten, written, synced, renamed };
using AtomicWriteObserver = void (*)(AtomicWriteStep);
// Called at every step of every write from now on (nullptr: none). Tests only.
void setAtomicWriteObserver(AtomicWriteObserver observer);

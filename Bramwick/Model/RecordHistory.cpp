/*
 * Keeps time-named snapshots of a member's record files under .history and puts them back.
 * keepRecordsBeforeChange copies the current files into a new snapshot and then prunes to the kept
 * number. recordSnapshots lists the snapshots newest first by name. restoreRecords reads one
 * snapshot fully, snapshots the present records, and then writes the old ones back. Nothing in
 * .history is read, written or removed while it is a link or not a folder.
 */
#include "Model/RecordHistory.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Model/ArchiveFileRead.h"
#include "Model/AtomicWrite.h"
#include "Model/PrivateFolder.h"

namespace {

QStringList recordFiles(const QString &folder) {
    // Only plain files with record names are listed. Links are skipped, so a snapshot never copies
    // through one.
    return QDir(folder).entryList({QStringLiteral("profile.json"), QStringLiteral("application.json"),
                                   QStringLiteral("*.values.json"), QStringLiteral("questionnaire.json")},
                                  QDir::Files | QDir::NoSymLinks, QDir::Name);
}

QByteArray readAll(const QString &path, bool *ok) {
    ArchiveFileRead read = readArchiveFile(path, kRecordFileLimit);
    *ok = read.ok();
    return std::move(read.bytes);
}

// The history folder is the member's own: a link there (to anywhere) is never followed, so
// pruning old snapshots can delete nothing outside the member folder.
bool historyIsOwn(const QString &memberFolder) {
    const QFileInfo info(recordHistoryFolder(memberFolder));
    if (info.isSymLink()) return false;
    // A missing .history is accepted: makePrivateFolder creates it, as a parent, with the first
    // snapshot.
    return !info.exists() || info.isDir();
}

} // namespace

const QString kHistoryNotOwn =
    QStringLiteral("成员文件夹中的 .history 不是普通文件夹（可能是指向别处的链接），为安全起见不读取、不写入、不删除");

QString recordHistoryFolder(const QString &memberFolder) { return QDir(memberFolder).filePath(QStringLiteral(".history")); }

bool keepRecordsBeforeChange(const QString &memberFolder) {
    const QStringList files = recordFiles(memberFolder);
    if (files.isEmpty()) return true;  // nothing to keep yet
    if (!historyIsOwn(memberFolder)) return false;
    // The fixed-width time format makes name order the same as time order, which recordSnapshots
    // and the pruning below rely on.
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString snapshot = QDir(recordHistoryFolder(memberFolder)).filePath(base);
    // A clash within the same millisecond adds "-002", "-003", and so on. These sort after the
    // plain name, so they count as newer.
    for (int k = 2; QFileInfo::exists(snapshot); ++k)
        snapshot = QDir(recordHistoryFolder(memberFolder)).filePath(base + QStringLiteral("-%1").arg(k, 3, 10, QChar(u'0')));
    if (!makePrivateFolder(snapshot)) return false;
    for (const QString &name : files) {
        bool ok = false;
        const QByteArray bytes = readAll(QDir(memberFolder).filePath(name), &ok);
        if (!ok || !writeFileAtomically(QDir(snapshot).filePath(name), bytes)) {
            // A half-made snapshot is removed so it is never listed among the kept copies.
            QDir(snapshot).removeRecursively();
            return false;
        }
    }
    const QStringList all = recordSnapshots(memberFolder);
    // Index 0 is the newest. With 21 snapshots, counting the one just made, only all[20], the
    // oldest, is removed.
    for (int i = kKeptRecordSnapshots; i < all.size(); ++i)
        QDir(QDir(recordHistoryFolder(memberFolder)).filePath(all[i])).removeRecursively();
    return true;
}

QStringList recordSnapshots(const QString &memberFolder) {
    if (!historyIsOwn(memberFolder)) return {};
    QStringList names = QDir(recordHistoryFolder(memberFolder))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // QDir::Name sorts ascending; reversing gives newest first.
    std::reverse(names.begin(), names.end());
    return names;
}

QString restoreRecords(const QString &memberFolder, int n) {
    if (!historyIsOwn(memberFolder)) return kHistoryNotOwn;
    const QStringList snapshots = recordSnapshots(memberFolder);
    // n counts from 1. With 3 snapshots, n = 0 or n = 4 gets the "only 3" message.
    if (n < 1 || n > snapshots.size())
        return snapshots.isEmpty() ? QStringLiteral("没有可恢复的早先资料")
                                   : QStringLiteral("只有 %1 份早先资料（1 为最新）").arg(snapshots.size());
    const QString snapshot = QDir(recordHistoryFolder(memberFolder)).filePath(snapshots[n - 1]);
    // Read the snapshot first: the copy of the current records below may push it out of the kept set.
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString &name : recordFiles(snapshot)) {
        bool ok = false;
        QByteArray bytes = readAll(QDir(snapshot).filePath(name), &ok);
        if (!ok) return QStringLiteral("无法读取早先资料 ") + snapshots[n - 1];
        files.emplace_back(name, std::move(bytes));
    }
    // Once this succeeds, the new snapshot is number 1, so the one being restored becomes n + 1,
    // or is pruned when n was the last kept.
    if (!keepRecordsBeforeChange(memberFolder)) return QStringLiteral("无法先保存当前资料，未做恢复");
    for (const auto &[name, bytes] : files)
        if (!writeFileAtomically(QDir(memberFolder).filePath(name), bytes)) return QStringLiteral("无法写入 ") + name;
    return {};
}

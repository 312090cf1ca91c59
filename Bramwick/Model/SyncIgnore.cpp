/*
 * Keeps a Syncthing folder's ".stignore" holding the lines that keep the archive's machine-local
 * files off other computers. It acts only when ".stfolder" marks the root. It compares the trimmed
 * existing lines with syncIgnoreLines and appends only the missing ones after the user's text.
 */
#include "Model/SyncIgnore.h"

#include <QDir>
#include <QFileInfo>

#include "Model/ArchiveFileRead.h"
#include "Model/AtomicWrite.h"
#include "Model/MemberLock.h"

namespace {

// 1 MiB: the largest ".stignore" that is read.
constexpr qint64 kIgnoreFileLimit = qint64(1) << 20;

}  // namespace

QStringList syncIgnoreLines() {
    // "(?d)": Syncthing may delete these when the folder that holds them is deleted elsewhere.
    return {QStringLiteral("// Bramwick: files that belong to one computer (member locks, unfinished writes)"),
            QStringLiteral("(?d)") + QString::fromLatin1(MemberLock::fileName),
            QStringLiteral("(?d)") + QString::fromLatin1(MemberLock::fileName) + QStringLiteral(".rmlock"),
            QStringLiteral("(?d).*.bwtmp-*")};
}

bool isSyncthingFolder(const QString &root) { return QFileInfo(QDir(root).filePath(QStringLiteral(".stfolder"))).isDir(); }

bool ensureSyncIgnore(const QString &root) {
    if (!isSyncthingFolder(root)) return true;
    const QString path = QDir(root).filePath(QStringLiteral(".stignore"));
    const ArchiveFileRead read = readArchiveFile(path, kIgnoreFileLimit);
    // An absent file counts as empty text and gets created; any other read failure returns false,
    // so the file is left as it is.
    if (!read.ok() && read.status != ArchiveFileRead::Status::absent) return false;  // never written over
    QString text = QString::fromUtf8(read.bytes);
    QStringList present;
    // The lines are trimmed, so indented lines and lines ending in "\r\n" still match the
    // archive's lines.
    for (const QString &line : text.split(u'\n')) present << line.trimmed();
    QStringList missing;
    for (const QString &line : syncIgnoreLines())
        if (!present.contains(line)) missing << line;
    // The comment alone is no reason to write.
    if (missing.isEmpty() || (missing.size() == 1 && missing.front().startsWith(QLatin1String("//")))) return true;
    // Adds a line break so the first appended line does not join the user's last line.
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    text += missing.join(u'\n') + u'\n';
    return writeFileAtomically(path, text.toUtf8());
}

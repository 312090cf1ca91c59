/*
 * Writes archive files through a hidden temporary that is renamed over the target, and keeps, per
 * thread, why the last write failed as a short phrase for the consultant. On Unix the engine's
 * atomic_write unit does the steps, and errno values become those phrases; elsewhere QSaveFile
 * does them. Each public write clears lastProblem first. The remaining functions find and remove
 * temporaries that a dead writer left, and pass the engine's write steps on to a test hook.
 */
#include "Model/AtomicWrite.h"

#include "atomic/atomic_write.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

// Kept per thread, so two threads writing at once never see each other's failure; only a later
// public write on the same thread clears it.
thread_local QString lastProblem;

#ifdef Q_OS_UNIX
namespace aw = bw::atomic_write;

std::string nativePath(const QString &path) { return QFile::encodeName(path).toStdString(); }

QString problemOf(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EDQUOT: return QStringLiteral("超出磁盘配额");
    case EROFS: return QStringLiteral("磁盘只读");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("目标是文件夹");
    // A code without a phrase of its own falls back to the system's text for that error.
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The bytes in a new hidden temporary beside `path`, flushed to disk; its path, or "" (with
// lastProblem set) when it could not be made.
std::string writeTemporary(const QString &path, const QByteArray &bytes) {
    aw::Temporary temp = aw::write_temporary(nativePath(path), {std::string_view(bytes.constData(), size_t(bytes.size()))});
    // Callers tell failure only by the empty path, so the reason has to be stored here.
    if (temp.error) lastProblem = problemOf(temp.error);
    return temp.path;
}

bool renameOver(const std::string &temp, const QString &path) {
    if (int error = aw::replace_with(temp, nativePath(path))) {
        lastProblem = problemOf(error);
        return false;
    }
    return true;
}

bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    const std::string temp = writeTemporary(path, bytes);
    return !temp.empty() && renameOver(temp, path);
}
#else
// Elsewhere QSaveFile does the same steps with the platform's own calls.
bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // Without the fallback, a folder where no temporary can be made fails the open instead of
    // writing into the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        lastProblem = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        lastProblem = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        lastProblem = file.errorString();
        return false;
    }
    return true;
}
#endif

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes) {
    lastProblem.clear();
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        lastProblem = QStringLiteral("目标是文件夹");
        return false;
    }
    return writeThroughTemporary(path, bytes);
}

QString lastWriteProblem() { return lastProblem; }

bool writeFilesTogether(const std::vector<std::pair<QString, QByteArray>> &files) {
    lastProblem.clear();
    for (const auto &[path, bytes] : files)
        if (path.isEmpty() || QFileInfo(path).isDir()) {
            lastProblem = QStringLiteral("目标是文件夹");
            return false;
        }
#ifdef Q_OS_UNIX
    // Every file's temporary first: when one cannot be written, none of the files changes.
    std::vector<std::string> temps;
    for (const auto &[path, bytes] : files) {
        std::string temp = writeTemporary(path, bytes);
        if (temp.empty()) {
            // The temporaries already made for earlier files are removed, so no target changes and
            // none is left behind; lastProblem keeps the failing file's reason.
            for (const std::string &t : temps) ::unlink(t.c_str());
            return false;
        }
        temps.push_back(std::move(temp));
    }
    bool ok = true;
    // renameOver comes first in the expression, so every rename is tried even after one fails; ok
    // ends false if any failed, and lastProblem then holds the reason of the last failure.
    for (size_t i = 0; i < files.size(); ++i) ok = renameOver(temps[i], files[i].first) && ok;
    return ok;
#else
    // Each file is committed in turn, so a failure stops at that file while the files before it
    // are already replaced.
    for (const auto &[path, bytes] : files)
        if (!writeThroughTemporary(path, bytes)) return false;
    return true;
#endif
}

bool writeFileAtomically(const QString &path, std::string_view bytes) {
    return writeFileAtomically(path, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool isAtomicWriteTemporary(const QString &fileName) {
    // The archive's own record files as written by earlier versions (QSaveFile).
    static const QRegularExpression earlier(
        QStringLiteral("^(profile|application|case|questionnaire|[A-Za-z0-9]+\\.values)\\.json\\.[A-Za-z0-9]{6}$"));
    // For example, "profile.json.a1B2c3" and "x9.values.json.Q7w8E9" match the second pattern,
    // while "notes.json.a1B2c3" does not.
    return bw::atomic_write::is_temporary_name(QFile::encodeName(fileName).toStdString()) ||
           earlier.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString &folder, std::chrono::seconds staleAfter) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec) return 0;
    // With the default 300 seconds, a temporary changed four minutes ago is later than the cutoff
    // and is kept; one changed six minutes ago is removed.
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-staleAfter.count());
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
        if (!isAtomicWriteTemporary(name)) continue;
        const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(it->path().string())));
        // Only plain files: a folder or a link of that name is somebody else's.
        if (info.isSymLink() || !info.isFile()) continue;
        if (info.lastModified().toUTC() > cutoff) continue;  // a running writer may still hold it
        if (QFile::remove(info.filePath())) ++removed;
    }
    return removed;
}

// Steps cross between the two enums by their int value, so the members must stand in the same
// order; this check holds that for two of them.
static_assert(int(AtomicWriteStep::halfWritten) == int(bw::atomic_write::Step::half_written) &&
              int(AtomicWriteStep::renamed) == int(bw::atomic_write::Step::renamed));

void setAtomicWriteObserver(AtomicWriteObserver o) {
    // The forwarding lambda captures nothing and loads this pointer at each step, so a new
    // observer replaces the old one for every later step.
    static std::atomic<AtomicWriteObserver> current{nullptr};
    current.store(o);
    if (!o) {
        bw::atomic_write::set_observer(nullptr);
        return;
    }
    bw::atomic_write::set_observer([](bw::atomic_write::Step step) {
        if (AtomicWriteObserver observer = current.load()) observer(AtomicWriteStep(int(step)));
    });
}

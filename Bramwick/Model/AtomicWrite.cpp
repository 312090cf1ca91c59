#include "Model/AtomicWrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::atomic<AtomicWriteObserver> observer{nullptr};

void notify(AtomicWriteStep step) {
    if (AtomicWriteObserver o = observer.load()) o(step);
}

const QLatin1String temporaryMark(".bwtmp-");

QString temporaryPathFor(const QString &path) {
    const QFileInfo target(path);
    const QString suffix = QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 16)
                               .rightJustified(12, u'0');
    return target.path() + QStringLiteral("/.") + target.fileName() + temporaryMark + suffix;
}

thread_local QString lastProblem;

#ifdef Q_OS_UNIX
QString problemOf(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EDQUOT: return QStringLiteral("超出磁盘配额");
    case EROFS: return QStringLiteral("磁盘只读");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The bytes in a new hidden temporary beside `path`, flushed to disk; its path, or "" (with
// lastProblem set) when it could not be made.
QString writeTemporary(const QString &path, const QByteArray &bytes) {
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = temporaryPathFor(path);
        // O_EXCL: an existing file of that name (however unlikely) is never reused.
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        lastProblem = problemOf(errno);
        return {};
    }
    notify(AtomicWriteStep::created);
    auto writeAll = [fd](const char *data, qint64 size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= n;
        }
        return true;
    };
    const qint64 half = bytes.size() / 2;
    bool ok = writeAll(bytes.constData(), half);
    if (ok) {
        notify(AtomicWriteStep::halfWritten);
        ok = writeAll(bytes.constData() + half, bytes.size() - half);
    }
    if (ok) {
        notify(AtomicWriteStep::written);
        ok = ::fsync(fd) == 0;
    }
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        lastProblem = problemOf(error ? error : EIO);
        ::unlink(QFile::encodeName(temp).constData());
        return {};
    }
    notify(AtomicWriteStep::synced);
    return temp;
}

bool renameOver(const QString &temp, const QString &path) {
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        lastProblem = problemOf(errno);
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    notify(AtomicWriteStep::renamed);
    return true;
}

bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    const QString temp = writeTemporary(path, bytes);
    return !temp.isEmpty() && renameOver(temp, path);
}
#else
// Elsewhere QSaveFile does the same steps with the platform's own calls.
bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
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
    std::vector<QString> temps;
    for (const auto &[path, bytes] : files) {
        QString temp = writeTemporary(path, bytes);
        if (temp.isEmpty()) {
            for (const QString &t : temps) ::unlink(QFile::encodeName(t).constData());
            return false;
        }
        temps.push_back(std::move(temp));
    }
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) ok = renameOver(temps[i], files[i].first) && ok;
    return ok;
#else
    for (const auto &[path, bytes] : files)
        if (!writeThroughTemporary(path, bytes)) return false;
    return true;
#endif
}

bool writeFileAtomically(const QString &path, std::string_view bytes) {
    return writeFileAtomically(path, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool isAtomicWriteTemporary(const QString &fileName) {
    // ".<name>.bwtmp-…" of this writer, ".<name>.tmp-…" of the form engine's writer.
    static const QRegularExpression own(QStringLiteral("^\\..+\\.(bw)?tmp-[0-9a-f]{12}$"));
    static const QRegularExpression earlier(
        QStringLiteral("^(profile|application|case|questionnaire|[A-Za-z0-9]+\\.values)\\.json\\.[A-Za-z0-9]{6}$"));
    return own.match(fileName).hasMatch() || earlier.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString &folder, std::chrono::seconds staleAfter) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec) return 0;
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

void setAtomicWriteObserver(AtomicWriteObserver o) { observer.store(o); }

/*
 * Reads one archive file into memory under a size limit and reports the outcome as ok, absent, not
 * a regular file, too large or unreadable; problem turns a failed status into a message for the
 * screen. On Unix the file is opened without following links or blocking, then checked through the
 * same descriptor before reading. Elsewhere QFileInfo checks come first and QFile reads. The limit
 * is enforced both before and during reading.
 */
#include "Model/ArchiveFileRead.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Ok and absent both give an empty string, so callers can treat an empty result as nothing to
// report.
QString ArchiveFileRead::problem(const QString &name, qint64 limit) const {
    switch (status) {
    case Status::ok:
    case Status::absent: return {};
    case Status::notRegular: return name + QStringLiteral(" 不是普通文件（链接、管道或设备），未读取");
    // limit >> 20 gives whole megabytes rounded down: a limit of 1572864 bytes reads as 1 MB.
    case Status::tooLarge: return name + QStringLiteral(" 超过 %1 MB，未读取").arg(limit >> 20);
    case Status::unreadable: return name + QStringLiteral(" 无法读取");
    }
    return {};
}

#ifdef Q_OS_UNIX

ArchiveFileRead readArchiveFile(const QString &path, qint64 limit) {
    ArchiveFileRead read;
    const QByteArray name = QFile::encodeName(path);
    // No following a link, and no waiting on a FIFO with no writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ELOOP is what O_NOFOLLOW gives when the last path part is a symbolic link, so it counts
        // as not regular rather than unreadable.
        read.status = errno == ENOENT || errno == ENOTDIR ? ArchiveFileRead::Status::absent
                      : errno == ELOOP                    ? ArchiveFileRead::Status::notRegular
                                                          : ArchiveFileRead::Status::unreadable;
        return read;
    }
    struct stat st {};
    // Checking the open descriptor rather than the path means the type and size belong to the file
    // actually read.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        read.status = ArchiveFileRead::Status::unreadable;
        return read;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        read.status = ArchiveFileRead::Status::notRegular;
        return read;
    }
    if (st.st_size > limit) {
        ::close(fd);
        read.status = ArchiveFileRead::Status::tooLarge;
        return read;
    }
    // The size may change while it is read: never more than the limit is taken.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            read.status = ArchiveFileRead::Status::unreadable;
            return read;
        }
        if (n == 0) break;
        // The read stops as soon as the total would pass the limit, so a file that grew after
        // fstat still gives tooLarge.
        if (bytes.size() + n > limit) {
            ::close(fd);
            read.status = ArchiveFileRead::Status::tooLarge;
            return read;
        }
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    read.status = ArchiveFileRead::Status::ok;
    read.bytes = std::move(bytes);
    return read;
}

#else

ArchiveFileRead readArchiveFile(const QString &path, qint64 limit) {
    ArchiveFileRead read;
    const QFileInfo info(path);
    // A broken link does not exist but is still a link, so it falls through to notRegular; only a
    // truly missing path returns the default-constructed result.
    if (!info.exists() && !info.isSymLink()) return read;
    if (info.isSymLink() || !info.isFile()) {
        read.status = ArchiveFileRead::Status::notRegular;
        return read;
    }
    if (info.size() > limit) {
        read.status = ArchiveFileRead::Status::tooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.status = ArchiveFileRead::Status::unreadable;
        return read;
    }
    // Asking for one byte past the limit shows whether the file grew after the size check.
    read.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        read.status = ArchiveFileRead::Status::unreadable;
        read.bytes.clear();
    } else if (read.bytes.size() > limit) {
        read.status = ArchiveFileRead::Status::tooLarge;
        read.bytes.clear();
    } else {
        read.status = ArchiveFileRead::Status::ok;
    }
    return read;
}

#endif

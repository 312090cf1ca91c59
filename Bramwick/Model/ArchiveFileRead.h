#pragma once
// Reading a file of the archive: only a regular file is read (never a FIFO, a device or a link,
// which could hang the reader, feed it without end or lead out of the archive), and only up to a
// size limit for its kind. An archive that someone else's tool or a hostile copy put together is
// read as safely as one the application wrote.
#include <QByteArray>
#include <QString>

inline constexpr qint64 kRecordFileLimit = qint64(4) << 20;  // profile, application, questionnaire
inline constexpr qint64 kCaseFileLimit = qint64(1) << 20;    // case.json
inline constexpr qint64 kValuesFileLimit = qint64(4) << 20;  // <form>.values.json

struct ArchiveFileRead {
    enum class Status { ok, absent, notRegular, tooLarge, unreadable };
    Status status = Status::absent;
    QByteArray bytes;  // the whole file when ok

    bool ok() const { return status == Status::ok; }
    // Why the file was not read, in the consultant's words ("" when it was, or is absent).
    QString problem(const QString &name, qint64 limit) const;
};

ArchiveFileRead readArchiveFile(const QString &path, qint64 limit);

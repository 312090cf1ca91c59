#pragma once
// Reading a file of the archive: only a regular file is read (never a FIFO, a device or a link,
// which could hang the reader, feed it without end or lead out of the archive), and only up to a
// size limit for its kind. An archive that someone else's tool or a hostile copy put together is
// read as safely as one the application wrote.
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <optional>
#include <string>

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

// A record file read once and decoded (`decode` takes the text, gives an optional record). None,
// with `problem` saying why, for a file that is there but does not read or decode; none with an
// empty problem for a file that is not there.
template <class Decode>
auto readRecordFile(const QString &path, qint64 limit, Decode decode, QString &problem)
    -> decltype(decode(std::string())) {
    problem.clear();
    const ArchiveFileRead read = readArchiveFile(path, limit);
    const QString name = QFileInfo(path).fileName();
    if (!read.ok()) {
        problem = read.problem(name, limit);
        return std::nullopt;
    }
    auto record = decode(read.bytes.toStdString());
    if (!record) problem = name + QStringLiteral(" 无法读取：内容不完整或无法解析");
    return record;
}

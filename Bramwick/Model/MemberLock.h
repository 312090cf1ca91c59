#pragma once
// The lock one member folder's read-merge-write holds, shared by the application and
// bramwick-cli: a lock file ".bramwick.lock" in the member folder that records the holder's process
// id, program and host. A lock left by a process that died is taken over once its holder is gone
// (or after stalenessMs). A lock another host wrote was carried over by a file synchroniser (a
// shared archive is a copy on each computer, and Syncthing is told to leave the lock alone): it
// guards nothing here and is taken over at once.
#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

class MemberLock {
public:
    static constexpr int stalenessMs = 30000;
    static constexpr const char *fileName = ".bramwick.lock";
    // Waits up to waitMs for the lock; locked() says whether it was had.
    explicit MemberLock(const QString &memberFolder, int waitMs = 20000);
    bool locked() const { return locked_; }
    // Why the lock could not be had, for the user.
    QString problem() const;

    struct Holder {
        qint64 pid = 0;
        QString program;
        QString host;
        QByteArray machineId;  // empty in locks of older programs
        // True when another computer wrote the lock (its machine id, else its host name, differs).
        bool elsewhere() const;
    };
    // Who the lock file in the folder names; none when there is none or it does not read.
    static std::optional<Holder> holder(const QString &memberFolder);

private:
    QString folder_;
    std::unique_ptr<QLockFile> file_;
    bool locked_ = false;
};

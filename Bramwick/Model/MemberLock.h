#pragma once
// The lock one member folder's read-merge-write holds, shared by the application and
// bramwick-cli: a lock file ".bramwick.lock" in the member folder. A lock left by a process that
// died is taken over once its holder is gone (or after stalenessMs).
#include <QLockFile>
#include <QString>
#include <memory>

class MemberLock {
public:
    static constexpr int stalenessMs = 30000;
    static constexpr const char *fileName = ".bramwick.lock";
    // Waits up to waitMs for the lock; locked() says whether it was had.
    explicit MemberLock(const QString &memberFolder, int waitMs = 20000);
    bool locked() const { return locked_; }
    // Why the lock could not be had, for the user.
    QString problem() const;

private:
    QString folder_;
    std::unique_ptr<QLockFile> file_;
    bool locked_ = false;
};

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
#include <cstdio>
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

#ifdef Q_OS_UNIX
bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    QString temp;
    QFile file;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = temporaryPathFor(path);
        file.setFileName(temp);
        // NewOnly: an existing file of that name (however unlikely) is never reused.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        if (QFileInfo::exists(temp)) continue;
        return false;  // the folder is missing or not writable
    }
    if (!file.isOpen()) return false;
    notify(AtomicWriteStep::created);
    const qint64 half = bytes.size() / 2;
    bool ok = file.write(bytes.constData(), half) == half;
    if (ok) {
        notify(AtomicWriteStep::halfWritten);
        ok = file.write(bytes.constData() + half, bytes.size() - half) == bytes.size() - half && file.flush();
    }
    if (ok) {
        notify(AtomicWriteStep::written);
        ok = ::fsync(file.handle()) == 0;
    }
    file.close();
    if (ok) {
        notify(AtomicWriteStep::synced);
        ok = std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
    }
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    notify(AtomicWriteStep::renamed);
    return true;
}
#else
// Elsewhere QSaveFile does the same steps with the platform's own calls.
bool writeThroughTemporary(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
#endif

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return false;
    return writeThroughTemporary(path, bytes);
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

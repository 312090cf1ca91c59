#include "Model/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

QString resourcesFolder() {
    const QString env = qEnvironmentVariable("BRAMWICK_RESOURCES");
    if (!env.isEmpty()) return QFileInfo(env).isDir() ? QDir(env).absolutePath() : QString();
    // Without an application object (plain test programs) the program's own link serves.
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (bin.isEmpty()) return {};
    for (const char *relative : {"../resources", "../share/bramwick"}) {
        const QString candidate = QDir(bin).filePath(QString::fromLatin1(relative));
        if (QFileInfo(candidate).isDir()) return QDir(candidate).absolutePath();
    }
    return {};
}

QString resourcePath(const QString &relativePath) {
    if (relativePath.isEmpty()) return {};
    const QString folder = resourcesFolder();
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(relativePath);
        if (QFileInfo(path).isFile()) return path;
    }
    if (relativePath.startsWith(QLatin1String("forms/"))) {
        const QString path = QDir(userFormsFolder()).filePath(relativePath.mid(6));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QString userFormsFolder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Bramwick/forms"));
}

QStringList takeBlankFormsFrom(const QString &folder) {
    QStringList taken;
    QDir().mkpath(userFormsFolder());
    for (const QString &name : {QStringLiteral("imm5257e.pdf"), QStringLiteral("imm1295e.pdf")}) {
        const QString from = QDir(folder).filePath(name), to = QDir(userFormsFolder()).filePath(name);
        if (!QFileInfo(from).isFile()) continue;
        QFile::remove(to + QStringLiteral(".part"));
        if (!QFile::copy(from, to + QStringLiteral(".part"))) continue;
        QFile::remove(to);
        if (QFile::rename(to + QStringLiteral(".part"), to)) taken << name;
    }
    return taken;
}

QStringList resourceSearchFolders() {
    const QString env = qEnvironmentVariable("BRAMWICK_RESOURCES");
    if (!env.isEmpty()) return {QDir(env).absolutePath()};
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QStringList out;
    for (const char *relative : {"../resources", "../share/bramwick"})
        out << QDir::cleanPath(QDir(bin).filePath(QString::fromLatin1(relative)));
    return out;
}

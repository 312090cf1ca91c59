/*
 * Locates the resource folder and single resource files. resourcesFolder tries the
 * BRAMWICK_RESOURCES variable first, and otherwise two folders relative to the program's own
 * folder. resourcePath looks there and, for blank forms, also in the per-user forms folder.
 * resourceSearchFolders lists the candidate folders for messages without checking that they exist.
 */
#include "Model/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

QString resourcesFolder() {
    const QString env = qEnvironmentVariable("BRAMWICK_RESOURCES");
    // A set variable is final: if it names no folder the result is empty, and the folders beside
    // the program are not tried.
    if (!env.isEmpty()) return QFileInfo(env).isDir() ? QDir(env).absolutePath() : QString();
    // Without an application object (plain test programs) the program's own link serves.
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (bin.isEmpty()) return {};
    // The first one that exists wins, so "../resources" is preferred over "../share/bramwick"
    // beside the same program.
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
    // mid(6) drops "forms/", so "forms/imm5257e.pdf" is looked for as imm5257e.pdf directly in the
    // user's forms folder. The resource folder is tried first, so its copy wins.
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

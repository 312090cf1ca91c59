/*
 * Checks a command's folder or file argument and returns a message naming what is wrong, or an
 * empty string when nothing is. pdfProblem builds on readableFileProblem and then looks for the
 * PDF marker in the file's first bytes. memberFolderProblem builds on folderProblem and then asks
 * AppStore whether the member folder or its case folder leads out of the archive two levels up.
 */
#include "cli/Arguments.h"

#include <QDir>
#include <QFileInfo>

#include "Model/AppStore.h"

#include <QFile>
#include <QFileInfo>

QString folderProblem(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("文件夹不存在");
    if (!info.isDir()) return QStringLiteral("不是文件夹（是一个文件）");
    return {};
}

QString readableFileProblem(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("文件不存在");
    if (info.isDir()) return QStringLiteral("是文件夹，不是文件");
    // A pipe or a device named like a file would make the open below wait for a writer forever.
    if (!info.isFile()) return QStringLiteral("不是普通文件（管道、设备或套接字）");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取（没有权限）");
    return {};
}

QString pdfProblem(const QString &path) {
    const QFileInfo info(path);
    // Checked before readableFileProblem so that a folder gets the PDF-specific message rather
    // than the generic one.
    if (info.isDir()) return QStringLiteral("是文件夹，不是 PDF 文件");
    if (QString problem = readableFileProblem(path); !problem.isEmpty()) return problem;
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    if (!f.read(1024).contains("%PDF-")) return QStringLiteral("不是 PDF 文件");
    return {};
}

QString memberFolderProblem(const QString &path) {
    if (QString problem = folderProblem(path); !problem.isEmpty()) return problem;
    // cleanPath drops a trailing slash and "..", so the parents are taken from the real member
    // folder. For example, "/x/arch/case/m/" gives the case folder "/x/arch/case" and the archive
    // "/x/arch".
    const QString member = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString caseFolder = QFileInfo(member).path();
    const QString archive = QFileInfo(caseFolder).path();
    if (AppStore::leavesArchive(caseFolder, archive) || AppStore::leavesArchive(member, archive))
        return QStringLiteral("成员文件夹或其案件文件夹是指向档案之外的链接，为安全起见不读取也不写入");
    return {};
}

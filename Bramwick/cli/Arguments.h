#pragma once
// What is wrong with a command's folder or file argument, in words a consultant understands;
// empty when nothing is. Shared by every bramwick-cli command.
#include <QString>

// A member or archive folder: "文件夹不存在", "不是文件夹（是一个文件）".
QString folderProblem(const QString &path);
// A member folder: folderProblem, and that neither it nor its case folder is a link that leads
// out of the archive (the folder above the case), which the archive lists and never writes through.
QString memberFolderProblem(const QString &path);
// A PDF to read: "文件不存在", "是文件夹，不是 PDF 文件", "无法读取（没有权限）", "不是 PDF 文件".
QString pdfProblem(const QString &path);
// Any file to read (JSON): the same without the PDF check.
QString readableFileProblem(const QString &path);

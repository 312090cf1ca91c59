/*
 * Sorts a path given from outside into a filled form, a questionnaire or neither, and returns an
 * OpenedFile whose problem holds the reason for a rejection. The cheap checks run first:
 * existence, folder, regular file, readable, and a PDF header. Only then does it try the full
 * filled-form reading, and after that the questionnaire parser, where an exception means "not a
 * questionnaire".
 */
#include "Import/OpenedFile.h"

#include <QFile>
#include <QFileInfo>

#include "Import/PDFImport.h"
#include "Questionnaire/QuestionnaireParser.h"

namespace {

const char *const kWhatOpens = "Bramwick 打开的是已填的 IMM 5257 / IMM 1295 表和客户问卷（Microsoft Forms 导出的 PDF）。";

}  // namespace

OpenedFile recognizeOpenedFile(const QString &path) {
    const QFileInfo info(path);
    OpenedFile file;
    file.path = info.absoluteFilePath();
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    // Records the reason and returns the file as it stands, so kind stays other.
    auto other = [&](const QString &why) {
        file.problem = why;
        return file;
    };
    if (!info.exists()) return other(QStringLiteral("找不到文件 %1。").arg(file.path));
    if (info.isDir()) return other(QStringLiteral("%1 是文件夹，不是文件。").arg(name));
    // A pipe or a device is never opened: reading it could wait for ever.
    if (!info.isFile()) return other(QStringLiteral("%1 不是普通文件（是管道、设备或套接字），没有读取。").arg(name));
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly)) return other(QStringLiteral("无法读取 %1：没有读取权限。").arg(name));
    // The header is searched for anywhere in the first 1024 bytes, not only at the very start.
    if (!f.read(1024).contains("%PDF-"))
        return other(QStringLiteral("%1 不是 PDF 文件。").arg(name) + QString::fromUtf8(kWhatOpens));
    f.close();

    // The filled-form reading runs before the questionnaire parser, so a PDF that both could read
    // counts as a filled form.
    const FilledFormRead read = readFilledForm(file.path.toStdString());
    if (read.reading) {
        file.kind = OpenedFile::Kind::filledForm;
        file.formId = read.reading->form.id;
        return file;
    }
    try {
        // The parse result is discarded: only whether it throws decides the kind.
        QuestionnaireParser::parse(file.path, "inland-tr");
        file.kind = OpenedFile::Kind::questionnaire;
        return file;
    } catch (const std::exception &) {
        // Neither: said below.
    }
    return other(QStringLiteral("认不出 %1：它既不是已填的 IMM 5257 / IMM 1295 表，也不是客户问卷。").arg(name) +
                 QString::fromUtf8(kWhatOpens));
}

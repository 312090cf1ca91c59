// bramwick-cli review MEMBER_FOLDER FORM_ID [--pdf OUT.pdf]: the answers of the member's form as
// the client confirms them, as JSON; with --pdf also the printable confirmation sheet.
#include <QDir>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Forms/ConfirmationSheet.h"
#include "Forms/ConfirmationSheetPdf.h"
#include "Forms/FormCatalog.h"
#include "Forms/FormValues.h"
#include "Model/MemberFiles.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

int runReview(const QStringList &argsIn) {
    QStringList args = argsIn;
    QString pdf;
    // --pdf and its value are taken out wherever they sit, so the two remaining arguments are
    // positional. For example, "m IMM5257 --pdf out.pdf" and "--pdf out.pdf m IMM5257" both leave
    // "m", "IMM5257".
    if (const qsizetype at = args.indexOf(QStringLiteral("--pdf")); at >= 0) {
        // --pdf as the last argument has no output path, which is wrong usage.
        if (at + 1 >= args.size()) {
            printErr(QStringLiteral("usage: bramwick-cli review MEMBER_FOLDER FORM_ID [--pdf OUT.pdf]"));
            return kUsageError;
        }
        // Made absolute against the current folder before the arguments are checked further.
        pdf = QDir(args[at + 1]).absolutePath();
        args.remove(at, 2);
    }
    if (args.size() != 2) {
        printErr(QStringLiteral("usage: bramwick-cli review MEMBER_FOLDER FORM_ID [--pdf OUT.pdf]"));
        return kUsageError;
    }
    const QString folder = QDir(args[0]).absolutePath();
    if (const QString problem = memberFolderProblem(folder); !problem.isEmpty()) {
        printErr(QStringLiteral("bramwick-cli review: %1: %2").arg(args[0], problem));
        return 1;
    }
    const MemberRecordsRead records = readMemberRecords(folder);
    if (!records.problem.isEmpty()) {
        printErr(QStringLiteral("bramwick-cli review: %1: %2").arg(args[0], records.problem));
        return 1;
    }
    // Upper-cased, so "imm1295" finds the IMM1295 mapping.
    const FormMapping *form = catalogForm(args[1].toUpper().toStdString());
    if (!form) {
        printErr(QStringLiteral("bramwick-cli review: unknown form %1").arg(args[1]));
        return 1;
    }
    const FormValuesRead own = readFormValues(folder, form->id);
    if (!own.problem.empty()) {
        printErr(QStringLiteral("bramwick-cli review: %1: %2").arg(args[0], QString::fromStdString(own.problem)));
        return 1;
    }
    // The sheet is built from the records and the form's stored own values, read the same way fill
    // reads them.
    const ConfirmationSheet sheet = confirmationSheet(*form, records.profile, records.application, own.values);
    if (!sheet.problem.empty()) {
        printErr(QStringLiteral("bramwick-cli review: %1: %2").arg(args[0], QString::fromStdString(sheet.problem)));
        return 1;
    }
    // The PDF is written before any JSON is printed, so a sheet that fails to write leaves
    // standard output empty.
    if (!pdf.isEmpty())
        if (const QString problem = writeConfirmationPdf(sheet, pdf); !problem.isEmpty()) {
            printErr(QStringLiteral("bramwick-cli review: ") + problem);
            return 1;
        }
    // Unlike the other commands, the sheet is serialised directly with an indent of two spaces.
    std::printf("%s\n", nlohmann::json(sheet).dump(2).c_str());
    return 0;
}

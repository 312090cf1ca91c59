// bramwick-cli import-pdf MEMBER_FOLDER PDF: imports an already filled IMM 5257 / IMM 1295 into
// the member: the form's own values into "<form id>.values.json", the applicant data into the
// member's records by the merge rules; says which form it was and which fields changed. Nothing
// is written when the PDF does not import or the member's records cannot be read.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Forms/FormValues.h"
#include "Forms/SchemaCache.h"
#include "Import/MembersWords.h"
#include "Import/PDFImport.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/MemberImport.h"

int runImportPdf(const QStringList &argsIn) {
    QStringList args = argsIn;
    const bool replaceIdentity = takeReplaceIdentityOption(args);
    if (args.size() != 2) {
        printErr(QStringLiteral("usage: bramwick-cli import-pdf [--replace-identity] MEMBER_FOLDER PDF"));
        return kUsageError;
    }
    const QString member = args[0], pdf = args[1];
    auto fail = [&](const QString &message) {
        printErr(QStringLiteral("bramwick-cli import-pdf: %1: %2").arg(member, message));
        return 1;
    };
    if (const QString problem = memberFolderProblem(member); !problem.isEmpty()) return fail(problem);
    if (const QString problem = pdfProblem(pdf); !problem.isEmpty()) return fail(QStringLiteral("%1: %2").arg(pdf, problem));
    const auto read = readMemberForImport(member);
    if (const QString *error = std::get_if<QString>(&read)) return fail(*error);
    const MemberRecords &records = std::get<MemberRecords>(read);

    FilledFormRead read2 = readFilledForm(QFileInfo(pdf).absoluteFilePath().toStdString());
    if (!read2.reading) return fail(QStringLiteral("%1: %2").arg(pdf, QString::fromStdString(read2.errorText)));
    const FilledFormReading &reading = *read2.reading;

    // The form's own values are written with the records, after the identity check, all or none.
    const FormValuesMerge values = mergedFormValues(reading.form.id, records.folder, reading.formValues);
    if (!values.problem.empty()) return fail(QString::fromStdString(values.problem));
    std::vector<std::pair<QString, QByteArray>> more;
    if (values.taken > 0) {
        const auto text = encodeFormValues(values.values);
        if (!text) return fail(QStringLiteral("表单自有字段含无法编码的文字"));
        more.emplace_back(formValuesPath(records.folder, reading.form.id), QByteArray::fromStdString(*text));
    }
    const int formValuesTaken = values.taken;
    const ImportedRecords inOwnWords = inMembersWords(reading.records, records.profile, records.application,
                                                      optionsByConcept(reading.form, SchemaCache::lookup(reading.form.id)));
    const MergedChanges changes = mergeAndSave(records, inOwnWords, replaceIdentity, more);
    if (!changes.errorText.isEmpty()) return fail(changes.errorText);

    const nlohmann::json answer = {{"form", reading.form.id},
                                   {"formValues", formValuesTaken},
                                   {"profile", changes.profile},
                                   {"application", changes.application}};
    std::fputs(prettyJSONText(answer).c_str(), stdout);
    return 0;
}

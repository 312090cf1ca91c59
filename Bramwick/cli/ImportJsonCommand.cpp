// bramwick-cli import-json MEMBER_FOLDER FILE: imports ChatGPT-prepared JSON (FILE "-" is
// standard input) into the member's records by the merge rules and says which fields changed.
// Nothing is written when the JSON does not import or the member's records cannot be read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "Import/ProfileImport.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/MemberImport.h"

namespace {

std::optional<std::string> readInput(const QString &file) {
    if (file == QLatin1String("-")) {
        std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        if (std::cin.bad()) return std::nullopt;
        return text;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

}  // namespace

int runImportJson(const QStringList &argsIn) {
    QStringList args = argsIn;
    const bool replaceIdentity = takeReplaceIdentityOption(args);
    if (args.size() != 2) {
        printErr(QStringLiteral("usage: bramwick-cli import-json [--replace-identity] MEMBER_FOLDER FILE   (FILE - reads standard input)"));
        return kUsageError;
    }
    const QString member = args[0], file = args[1];
    auto fail = [&](const QString &message) {
        printErr(QStringLiteral("bramwick-cli import-json: %1: %2").arg(member, message));
        return 1;
    };
    if (const QString problem = memberFolderProblem(member); !problem.isEmpty()) return fail(problem);
    if (file != QLatin1String("-"))
        if (const QString problem = readableFileProblem(file); !problem.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(file, problem));
    // The input is read before the member's lock is taken: a slow pipe never holds up others.
    const auto text = readInput(file);
    if (!text) return fail(QStringLiteral("%1: 无法读取").arg(file));
    const JSONImportResult imported = importJSONText(*text);
    if (!imported.records) return fail(QStringLiteral("%1: %2").arg(file, QString::fromStdString(imported.errorText)));

    const auto read = readMemberForImport(member);
    if (const QString *error = std::get_if<QString>(&read)) return fail(*error);
    const MemberRecords &records = std::get<MemberRecords>(read);

    const MergedChanges changes = mergeAndSave(records, *imported.records, replaceIdentity);
    if (!changes.errorText.isEmpty()) return fail(changes.errorText);

    const nlohmann::json answer = {{"profile", changes.profile}, {"application", changes.application}};
    std::fputs(prettyJSONText(answer).c_str(), stdout);
    return 0;
}

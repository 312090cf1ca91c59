// bramwick-cli answer MEMBER_FOLDER FORM_ID PATH=VALUE...: sets answers to the form's own questions
// in the member's values file, each checked against the form's questions, their type and choices,
// so a batch never edits a values file by hand. An empty VALUE clears the answer. Nothing is
// written when one answer does not fit.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Forms/AnswerCheck.h"
#include "Forms/FormCatalog.h"
#include "Forms/FormValues.h"
#include "Forms/SchemaCache.h"
#include "Model/AtomicWrite.h"
#include "Model/MemberLock.h"
#include "Model/RecordHistory.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

// Returns kUsageError for malformed arguments, 1 for any other failure and 0 after printing the
// stored answers as JSON; every answer is checked before the member is locked or any file read.
int runAnswer(const QStringList &args) {
    if (args.size() < 3) {
        printErr(QStringLiteral("usage: bramwick-cli answer MEMBER_FOLDER FORM_ID PATH=VALUE..."));
        return kUsageError;
    }
    const QString member = QDir(args[0]).absolutePath();
    auto fail = [&](const QString &what, const QString &why) {
        printErr(QStringLiteral("bramwick-cli answer: %1: %2").arg(what, why));
        return 1;
    };
    if (const QString problem = memberFolderProblem(member); !problem.isEmpty()) return fail(args[0], problem);
    // Form ids are matched in upper case, so imm5257 works like IMM5257.
    const std::string formId = args[1].toUpper().toStdString();
    const FormMapping *form = catalogForm(formId);
    if (!form) return fail(args[1], QStringLiteral("不是已支持的表（IMM5257、IMM1295）"));
    const auto schema = SchemaCache::lookup(form->id);
    if (schema.empty()) return fail(args[1], QStringLiteral("找不到该表的问题清单（资源文件夹不全）"));

    std::vector<std::pair<std::string, std::string>> answers;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const auto eq = args[i].indexOf(u'=');
        // An argument with no equals sign (-1) or one starting with it (0) has no path and is a
        // usage error.
        if (eq <= 0) {
            printErr(QStringLiteral("bramwick-cli answer: %1: 应写成 PATH=VALUE").arg(args[i]));
            return kUsageError;
        }
        // Only the first equals sign splits, so a value may itself contain '='.
        const std::string path = args[i].left(eq).toStdString(), value = args[i].mid(eq + 1).toStdString();
        const CheckedAnswer checked = checkAnswer(*form, schema, path, value);
        // checkAnswer gives the value to store, or none with a problem; the first failing answer
        // ends the run before anything is written.
        if (!checked.value) return fail(QString::fromStdString(path), QString::fromStdString(checked.problem));
        answers.emplace_back(path, *checked.value);
    }

    // The lock is held until return, over the read, the history copy and the save, so other
    // holders of the member lock cannot write in between.
    const MemberLock lock(member);
    if (!lock.locked()) return fail(args[0], lock.problem());
    FormValuesRead read = readFormValues(member, form->id);
    if (!read.problem.empty()) return fail(args[0], QString::fromStdString(read.problem));
    FormValues values = std::move(read.values);
    nlohmann::json stored = nlohmann::json::object();
    for (const auto &[path, value] : answers) {
        // An empty value erases the path; repeated paths apply in order, so the last wins, and
        // stored echoes the same.
        if (value.empty()) values.erase(path);
        else values[path] = value;
        stored[path] = value;
    }
    // Existing records are copied to history before the save; if that fails, a symlinked history
    // folder is reported apart from write errors.
    if (!keepRecordsBeforeChange(member))
        return fail(args[0], QStringLiteral("无法先保存成员的现有资料（.history）：") +
                                 (QFileInfo(recordHistoryFolder(member)).isSymLink() ? kHistoryNotOwn : lastWriteProblem()));
    if (!saveFormValues(member, form->id, values))
        return fail(QString::fromStdString(form->id) + QStringLiteral(".values.json"),
                    QStringLiteral("无法写入：") + lastWriteProblem());
    std::fputs(prettyJSONText(nlohmann::json{{"form", form->id}, {"answers", stored}}).c_str(), stdout);
    return 0;
}

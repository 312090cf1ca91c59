// bramwick-cli fill MEMBER_FOLDER [FORM_ID]: fills and checks a form from the member's records
// and the form's stored own values, writing the next versioned PDF into the member folder.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Forms/FillWorkflow.h"
#include "Forms/FormCatalog.h"
#include "Forms/FormValues.h"
#include "Model/AppResources.h"
#include "Model/MemberFiles.h"
#include "Model/RecordJSON.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {

// The form a member fills by default: IMM 5257 for a visit, IMM 1295 for a work permit.
const char *defaultFormId(ApplicationKind kind) { return kind == ApplicationKind::work ? "IMM1295" : "IMM5257"; }

nlohmann::json issuesJSON(const std::vector<BWIssue> &issues) {
    nlohmann::json list = nlohmann::json::array();
    for (const BWIssue &issue : issues) list.push_back(issue);
    return list;
}

}  // namespace

int runFill(const QStringList &argsIn) {
    QStringList args = argsIn;
    const bool requireComplete = args.removeAll(QStringLiteral("--require-complete")) > 0;
    if (args.isEmpty() || args.size() > 2) {
        printErr(QStringLiteral("usage: bramwick-cli fill [--require-complete] MEMBER_FOLDER [FORM_ID]"));
        return kUsageError;
    }
    const QString folder = QDir(args[0]).absolutePath();
    if (const QString problem = memberFolderProblem(folder); !problem.isEmpty()) {
        printErr(QStringLiteral("bramwick-cli fill: %1: %2").arg(args[0], problem));
        return 1;
    }
    const MemberRecordsRead records = readMemberRecords(folder);
    if (!records.problem.isEmpty()) {
        printErr(QStringLiteral("bramwick-cli fill: %1: %2").arg(args[0], records.problem));
        return 1;
    }
    const ClientProfile *profile = &records.profile;
    const VisaApplication &application = records.application;
    const std::string formId = args.size() > 1 ? args[1].toUpper().toStdString() : defaultFormId(application.kind);
    if (formCatalog().empty()) {
        printErr(QStringLiteral("bramwick-cli fill: 找不到资源文件夹（查找过：%1）：把 BRAMWICK_RESOURCES 指向 "
                                "build/resources 或安装的 share/bramwick")
                     .arg(resourceSearchFolders().join(QStringLiteral("、"))));
        return 1;
    }
    const FormMapping *form = catalogForm(formId);
    if (!form) {
        QStringList known;
        for (const FormMapping &m : formCatalog()) known << QString::fromStdString(m.id);
        printErr(QStringLiteral("bramwick-cli fill: unknown form %1 (known: %2)")
                     .arg(QString::fromStdString(formId), known.join(QStringLiteral(", "))));
        return 1;
    }
    // Filled without the consultant's own answers the form would be wrong: refused instead.
    const FormValuesRead own = readFormValues(folder, form->id);
    if (!own.problem.empty()) {
        printErr(QStringLiteral("bramwick-cli fill: %1: %2").arg(args[0], QString::fromStdString(own.problem)));
        return 1;
    }
    const FillResult result = fillAndCheck(*form, *profile, application, folder, own.values);
    if (!result.outcome) {
        printErr(QStringLiteral("bramwick-cli fill: %1: %2").arg(args[0], QString::fromStdString(result.errorText)));
        return 1;
    }
    const BWValidation &v = result.outcome->validation;
    const nlohmann::json answer = {{"output", result.outcome->output.toStdString()},
                                   {"missing", issuesJSON(v.missing)},
                                   {"format_err", issuesJSON(v.formatErr)},
                                   {"warnings", issuesJSON(v.warnings)},
                                   {"report", v.report},
                                   {"full", v.full},
                                   {"incomplete", v.incomplete}};
    std::fputs(prettyJSONText(answer).c_str(), stdout);
    // A check that could not run to its end has not passed either.
    return requireComplete && !v.passed() ? 3 : 0;
}

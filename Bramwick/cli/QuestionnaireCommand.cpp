// bramwick-cli questionnaire MEMBER_FOLDER PDF: reads a client's Microsoft Forms export against the
// inland temporary-resident template into the member's questionnaire.json (replacing an earlier
// import) and prints a summary. A failed import writes nothing.
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Model/RecordJSON.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {
constexpr const char *kTemplateId = "inland-tr";
}  // namespace

int runQuestionnaire(const QStringList &args) {
    if (args.size() != 2) {
        printErr(QStringLiteral("usage: bramwick-cli questionnaire MEMBER_FOLDER PDF"));
        return kUsageError;
    }
    const QString folder = args[0];
    const QFileInfo folderInfo(folder);
    auto fail = [&](const QString &what, const QString &why) {
        printErr(QStringLiteral("bramwick-cli questionnaire: %1: %2").arg(what, why));
        return 1;
    };
    if (const QString problem = memberFolderProblem(folder); !problem.isEmpty()) return fail(folder, problem);
    if (const QString problem = pdfProblem(args[1]); !problem.isEmpty()) return fail(args[1], problem);
    Questionnaire questionnaire;
    try {
        questionnaire = QuestionnaireParser::parse(args[1], kTemplateId);
    } catch (const QuestionnaireParser::ParseError &e) {
        return fail(args[1], QStringLiteral("导入失败：") + QString::fromStdString(e.description()));
    }
    const QString file = questionnairePath(folderInfo.absoluteFilePath());
    if (!saveQuestionnaire(folderInfo.absoluteFilePath(), questionnaire)) {
        return fail(file, QStringLiteral("无法写入（成员文件夹只读或磁盘已满）"));
    }
    const nlohmann::json summary = {{"file", file.toStdString()},
                                    {"items", questionnaire.items.size()},
                                    {"open", openItemCount(questionnaire)},
                                    {"templateId", questionnaire.templateId}};
    std::fputs(prettyJSONText(summary).c_str(), stdout);
    return 0;
}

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
    if (!folderInfo.exists()) {
        printErr(QStringLiteral("bramwick-cli: member folder does not exist: %1").arg(folder));
        return 1;
    }
    if (!folderInfo.isDir()) {
        printErr(QStringLiteral("bramwick-cli: member folder is not a folder: %1").arg(folder));
        return 1;
    }
    Questionnaire questionnaire;
    try {
        questionnaire = QuestionnaireParser::parse(args[1], kTemplateId);
    } catch (const QuestionnaireParser::ParseError &e) {
        printErr(QStringLiteral("导入失败：") + QString::fromStdString(e.description()));
        return 1;
    }
    const QString file = questionnairePath(folderInfo.absoluteFilePath());
    if (!saveQuestionnaire(folderInfo.absoluteFilePath(), questionnaire)) {
        printErr(QStringLiteral("bramwick-cli: cannot write %1").arg(file));
        return 1;
    }
    const nlohmann::json summary = {{"file", file.toStdString()},
                                    {"items", questionnaire.items.size()},
                                    {"open", openItemCount(questionnaire)},
                                    {"templateId", questionnaire.templateId}};
    std::fputs(prettyJSONText(summary).c_str(), stdout);
    return 0;
}

// bramwick-cli questionnaire [--other-respondent] MEMBER_FOLDER PDF: reads a client's Microsoft
// Forms export (by the inland temporary-resident template when it is that questionnaire, else as
// printed) into the member's questionnaire.json, replacing an earlier import, and prints a summary.
// An export whose respondent is named differently from the member is refused unless
// --other-respondent says it is the member's all the same. A failed import writes nothing.
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Model/MemberFiles.h"
#include "Model/RecordJSON.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "Questionnaire/RespondentName.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {
constexpr const char *kTemplateId = "inland-tr";
}  // namespace

int runQuestionnaire(const QStringList &arguments) {
    QStringList args = arguments;
    const bool otherRespondent = args.removeAll(QStringLiteral("--other-respondent")) > 0;
    if (args.size() != 2) {
        printErr(QStringLiteral("usage: bramwick-cli questionnaire [--other-respondent] MEMBER_FOLDER PDF"));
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
    if (const auto member = readMemberProfile(folderInfo.absoluteFilePath()); member && !otherRespondent) {
        const std::vector<std::string> differing = namesDifferingFromMember(questionnaire, *member);
        if (!differing.empty()) {
            QStringList names;
            for (const std::string &n : differing) names.push_back(QString::fromStdString(n));
            return fail(args[1], QStringLiteral("问卷填写人（%1）与成员（%2）的姓名不一致：没有写入任何内容。"
                                                "确是该成员的问卷时加 --other-respondent")
                                     .arg(names.join(QStringLiteral("、")),
                                          QString::fromStdString(memberName(*member))));
        }
    }
    const QString file = questionnairePath(folderInfo.absoluteFilePath());
    if (!saveQuestionnaire(folderInfo.absoluteFilePath(), questionnaire)) {
        return fail(file, QStringLiteral("无法写入（成员文件夹只读或磁盘已满）"));
    }
    const nlohmann::json summary = {{"file", file.toStdString()},
                                    {"items", questionnaire.items.size()},
                                    {"open", openItemCount(questionnaire)},
                                    {"respondent", questionnaire.respondent},
                                    {"templateId", questionnaire.templateId},
                                    {"templateMismatch", questionnaire.templateMismatch}};
    std::fputs(prettyJSONText(summary).c_str(), stdout);
    return 0;
}

// The consultant's review of an imported questionnaire and its file in the member folder, and
// bramwick-cli questionnaire, which imports a client's export into a member as the review screen does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "Model/AppStore.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireReview.h"

using nlohmann::json;

namespace {

// qid and order both come from n. Every kind but text gets the two options "是 Yes" and "否 No".
QItem item(int n, const std::string &section, const std::string &kind, QStatus status = QStatus::ok) {
    QItem i;
    i.qid = "q" + std::to_string(n);
    i.section = section;
    i.order = n;
    i.questionZH = "问题";
    i.questionEN = "Question";
    i.kind = kind;
    if (kind != "text") i.options = std::vector<std::string>{"是 Yes", "否 No"};
    i.status = status;
    return i;
}

// Sections interleave (基本信息, 基本信息, 背景, 基本信息) and the two choices, at indexes 1 and 3, wait. The
// open count and section order tests rely on exactly this.
Questionnaire sample() {
    Questionnaire q;
    q.templateId = "inland-tr";
    q.importedAt = "2024-03-05T09:41:07Z";
    q.items = {item(1, "基本信息", "text"), item(2, "基本信息", "choice", QStatus::needsConfirm),
               item(3, "背景", "text"), item(4, "基本信息", "choice", QStatus::needsConfirm)};
    q.items[0].clientAnswer = "WANG";
    return q;
}

// This two-argument form takes the kind and the consultant's value. Any value left after trimming
// spaces, tabs and the ideographic space U+3000 confirms, whatever the kind, "date" included. A
// blank value leaves text ok and a choice waiting.
TEST(QuestionnaireReview, TheConsultantsValueDecidesTheStatus) {
    struct Case {
        const char *kind;
        const char *value;
        QStatus expected;
    };
    const Case cases[] = {
        {"text", "corrected", QStatus::confirmed}, {"choice", "是 Yes", QStatus::confirmed},
        {"text", "", QStatus::ok},                 {"text", " \t\u3000", QStatus::ok},
        {"choice", "", QStatus::needsConfirm},     {"choice", "  ", QStatus::needsConfirm},
        {"date", "x", QStatus::confirmed},
    };
    for (const Case &c : cases) EXPECT_EQ(reviewedStatus(c.kind, c.value), c.expected) << c.kind << " '" << c.value << "'";
}

// The open count is the number of waiting items, 2 for sample(). Indexes are 0-based, so index 1
// is the first choice.
TEST(QuestionnaireReview, ChoosingAndClearingAValueMovesTheOpenCount) {
    Questionnaire q = sample();
    EXPECT_EQ(openItemCount(q), 2);
    ASSERT_TRUE(setConsultantValue(q, 1, "否 No"));
    EXPECT_EQ(q.items[1].status, QStatus::confirmed);
    EXPECT_EQ(openItemCount(q), 1);
    ASSERT_TRUE(setConsultantValue(q, 1, ""));  // "— 未选 —"
    EXPECT_EQ(q.items[1].status, QStatus::needsConfirm);
    EXPECT_EQ(openItemCount(q), 2);

    ASSERT_TRUE(setConsultantValue(q, 0, "  "));  // spaces only: the client's answer stands
    EXPECT_EQ(q.items[0].status, QStatus::ok);
    EXPECT_EQ(q.items[0].consultantValue, "  ");  // stored as typed

    const Questionnaire before = q;
    // Index 4 is one past the last and -1 is before the first. Both return false and leave the
    // questionnaire exactly as it was.
    EXPECT_FALSE(setConsultantValue(q, 4, "x"));
    EXPECT_FALSE(setConsultantValue(q, -1, "x"));
    EXPECT_EQ(q, before);
}

// Each section lists its item indexes in order, and sections appear in the order first met; no
// items give no sections.
TEST(QuestionnaireReview, SectionsKeepTheOrderOfTheirFirstOccurrence) {
    const std::vector<QSection> expected = {{"基本信息", {0, 1, 3}}, {"背景", {2}}};
    EXPECT_EQ(questionnaireSections(sample()), expected);
    EXPECT_TRUE(questionnaireSections(Questionnaire{}).empty());
}

// Keys are written in sorted order with two-space indents and a final newline, and Chinese text is
// written as is. Empty respondent and templateMismatch and an absent record and options are not
// written.
TEST(QuestionnaireFile, WritesSortedKeysAndLeavesOutAbsentOptions) {
    Questionnaire q;
    q.templateId = "inland-tr";
    q.importedAt = "2024-03-05T09:41:07Z";
    q.items = {item(1, "S", "text")};
    q.items[0].clientAnswer = "王小明";
    EXPECT_EQ(encodeQuestionnaire(q),
              "{\n"
              "  \"importedAt\": \"2024-03-05T09:41:07Z\",\n"
              "  \"items\": [\n"
              "    {\n"
              "      \"clientAnswer\": \"王小明\",\n"
              "      \"consultantValue\": \"\",\n"
              "      \"kind\": \"text\",\n"
              "      \"order\": 1,\n"
              "      \"qid\": \"q1\",\n"
              "      \"questionEN\": \"Question\",\n"
              "      \"questionZH\": \"问题\",\n"
              "      \"section\": \"S\",\n"
              "      \"status\": \"ok\"\n"
              "    }\n"
              "  ],\n"
              "  \"templateId\": \"inland-tr\"\n"
              "}\n");
    const std::string withOptions = encodeQuestionnaire(sample());
    // sample() has choices, so their options appear as an array nested inside each item.
    EXPECT_NE(withOptions.find("\"options\": [\n        \"是 Yes\""), std::string::npos);
    EXPECT_EQ(decodeQuestionnaire(withOptions), sample());
}

// Each case is one damage: empty text, a cut-off object, a top-level array, a missing importedAt,
// an unknown status, a string order, a null answer, or options as a string. Any one of these
// rejects the whole file.
TEST(QuestionnaireFile, DamagedFilesCountAsNoQuestionnaire) {
    const json good = json::parse(encodeQuestionnaire(sample()));
    auto edited = [&](auto change) {
        json d = good;
        change(d);
        return d.dump();
    };
    const std::string cases[] = {
        "",
        "{\"importedAt\":",
        "[]",
        edited([](json &d) { d.erase("importedAt"); }),
        edited([](json &d) { d["items"][0]["status"] = "done"; }),
        edited([](json &d) { d["items"][0]["order"] = "1"; }),
        edited([](json &d) { d["items"][0]["clientAnswer"] = nullptr; }),
        edited([](json &d) { d["items"][1]["options"] = "是 Yes"; }),
    };
    for (const std::string &text : cases) EXPECT_FALSE(decodeQuestionnaire(text)) << text;
    // A null options reads as absent, and an unknown top-level key is ignored.
    EXPECT_TRUE(decodeQuestionnaire(edited([](json &d) { d["items"][1]["options"] = nullptr; })));
    EXPECT_TRUE(decodeQuestionnaire(edited([](json &d) { d["reviewer"] = "x"; })));
}

// Nothing is loaded before the first save. A second save replaces the first, and no other file,
// hidden ones included, is left in the folder.
TEST(QuestionnaireFile, SaveReplacesTheFileWholeAndLoadReadsItBack) {
    QTemporaryDir dir;
    EXPECT_FALSE(loadQuestionnaire(dir.path()));
    Questionnaire q = sample();
    ASSERT_TRUE(saveQuestionnaire(dir.path(), q));
    setConsultantValue(q, 1, "是 Yes");
    ASSERT_TRUE(saveQuestionnaire(dir.path(), q));
    EXPECT_EQ(loadQuestionnaire(dir.path()), q);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"questionnaire.json"});

    // A file that does not parse loads as no questionnaire.
    ASSERT_TRUE(archive_test::writeText(questionnairePath(dir.path()), "{\"items\": [}"));
    EXPECT_FALSE(loadQuestionnaire(dir.path()));
    // A member folder that cannot be written keeps its file as it was.
    EXPECT_FALSE(saveQuestionnaire(dir.path() + "/no-such-member", q));
}

// status is the exit code, or -1 when the process did not exit normally.
struct CliRun {
    int status;
    std::string out, err;
};

// The command line tool is looked for beside the test binary and given up to two minutes.
CliRun runCli(const QStringList &args) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/bramwick-cli", args);
    EXPECT_TRUE(p.waitForFinished(120000)) << "bramwick-cli did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

TEST(QuestionnaireCli, ImportsIntoTheMemberAndRefusesWhatIsNoQuestionnaire) {
    archive_test::app();
    QTemporaryDir member;
    const QString fixtures = QStringLiteral(BW_FIXTURES_DIR "/questionnaire/");
    const QString file = member.path() + "/questionnaire.json";

    // A successful import prints a JSON summary: the item count, the count still waiting and the
    // template that fit.
    CliRun r = runCli({"questionnaire", member.path(), fixtures + "inland-tr-marks-chromium.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json summary = json::parse(r.out);
    const auto stored = loadQuestionnaire(member.path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(summary["items"], stored->items.size());
    EXPECT_EQ(summary["open"], openItemCount(*stored));
    EXPECT_GT(openItemCount(*stored), 0);
    EXPECT_EQ(summary["templateId"], "inland-tr");

    // The consultant's review, then imports that fail: the file stays as the review left it.
    Questionnaire reviewed = *stored;
    setConsultantValue(reviewed, 0, "WANG Xiaoming");
    ASSERT_TRUE(saveQuestionnaire(member.path(), reviewed));
    const std::string before = archive_test::readText(file);
    // Each path is refused with exit code 1 and its own message: a PDF that is not a readable
    // export, an HTML file, a missing file, a folder.
    const std::pair<QString, const char *> bad[] = {
        {fixtures + "letter.pdf", "导入失败：无法读取该 PDF（请确认是 Microsoft Forms 导出的问卷结果）"},
        {fixtures + "inland-tr-response.html", "不是 PDF 文件"},
        {fixtures + "none.pdf", "文件不存在"},
        {fixtures, "是文件夹，不是 PDF 文件"},
    };
    for (const auto &[path, message] : bad) {
        r = runCli({"questionnaire", member.path(), path});
        EXPECT_EQ(r.status, 1) << path.toStdString();
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // Every failed import leaves the reviewed file byte for byte as it was.
        EXPECT_EQ(archive_test::readText(file), before);
    }

    // A call without the export path exits with 2.
    EXPECT_EQ(runCli({"questionnaire", member.path()}).status, 2);
    // These check the first import's summary: that export names no respondent and fits its
    // template.
    EXPECT_EQ(summary["respondent"], "");
    EXPECT_EQ(summary["templateMismatch"], "");
    // A member folder that does not exist is refused and is not created.
    r = runCli({"questionnaire", member.path() + "/nobody", fixtures + "inland-tr-response.pdf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFileInfo::exists(member.path() + "/nobody"));
}

// An export whose respondent is someone other than the member is refused, and written only when
// the consultant says it is the member's all the same; another version of the questionnaire is
// read as printed and says how it differs from the template.
TEST(QuestionnaireCli, AnotherRespondentNeedsTheConsultantsWord) {
    archive_test::app();
    QTemporaryDir member;
    ClientProfile zhang;
    zhang.name = {"ZHANG", "WEI"};
    ASSERT_TRUE(AppStore::saveProfile(zhang, member.path()));
    const QString pdf = QStringLiteral(BW_FIXTURES_DIR "/questionnaire/other-version-chromium.pdf");

    CliRun r = runCli({"questionnaire", member.path(), pdf});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("问卷填写人（WANG XIAOMING、WANG XIAOMING 王小明）与成员（ZHANG WEI）的姓名不一致"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--other-respondent"), std::string::npos) << r.err;
    EXPECT_FALSE(loadQuestionnaire(member.path()));

    r = runCli({"questionnaire", "--other-respondent", member.path(), pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const json summary = json::parse(r.out);
    EXPECT_EQ(summary["respondent"], "WANG XIAOMING");
    EXPECT_EQ(summary["templateId"], "");
    EXPECT_EQ(summary["templateMismatch"], "问卷有 12 题，模板有 31 题");
    EXPECT_EQ(summary["items"], 12);
    ASSERT_TRUE(loadQuestionnaire(member.path()));
}

}  // namespace

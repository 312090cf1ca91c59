// The steps of reading an export, on lines made by hand: which template fits, a choice read by
// its marks against a template, questions read as printed without one, the numbered headings, the
// respondent's name and its comparison with the member, and the status a review leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Model/ClientProfile.h"
#include "Questionnaire/FreeReading.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionBlocks.h"
#include "Questionnaire/QuestionText.h"
#include "Questionnaire/QuestionnaireFile.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "Questionnaire/RespondentName.h"
#include "Questionnaire/TemplateFit.h"
#include "Questionnaire/TemplateReading.h"

using nlohmann::json;

namespace {

// How an export sets its lines: the heading of a question, its smaller grey subtitle, an answer,
// a section title.
const LineStyle kHeading{10.5, true, 0.14};
// The subtitle is smaller, not bold and lighter (0.37 against 0.14). The FreeReading expectations
// read such a line under a heading as the question's English text, not as an answer.
const LineStyle kSubtitle{9, false, 0.37};
// An answer has the heading's size and lightness and differs from it only in not being bold. So a
// numbered answer line such as "2. Montreal or Toronto?" differs from a heading by weight alone,
// and must not open a question.
const LineStyle kAnswer{10.5, false, 0.14};
// A section title is larger and bold. In the FreeReading expectations it becomes the section of
// every question after it, until the next one.
const LineStyle kSection{11.5, true, 0.14};

// Puts the same string in both text fields of the line. With the defaults, a call with text alone
// gives a plain, unmarked answer line.
BWTextLine line(const std::string &text, LineStyle style = kAnswer, BWMark mark = BWMark::none) {
    return {text, text, mark, style.size, style.bold, style.lightness};
}
// A choice option as an export draws it: answer styling plus the mark beside it.
BWTextLine option(const std::string &text, BWMark mark) { return line(text, kAnswer, mark); }

// Keeps only the cleaned lines and drops the rest of the result. The respondent tests call
// cleanExport directly because they need its respondent.
std::vector<ExportLine> cleaned(const std::vector<BWTextLine> &lines) { return cleanExport(lines).lines; }

// The section is fixed at "S" and options default to absent. Tests that read choices pass both a
// kind and the option labels.
QTemplateItem templateItem(std::int64_t marker, const std::string &zh, const std::string &en,
                           const std::string &kind = "text", std::optional<std::vector<std::string>> options = {}) {
    QTemplateItem t;
    t.marker = marker;
    t.section = "S";
    t.kind = kind;
    t.options = std::move(options);
    t.questionZH = zh;
    t.questionEN = en;
    return t;
}

// A template of three text questions numbered 1 to 3. Every TemplateFit case compares against it.
QTemplate threeQuestions() {
    QTemplate t;
    t.templateId = "t";
    t.items = {templateItem(1, "姓名（拼音，与护照一致）", "Full name as shown in your passport"),
               templateItem(2, "以前是否在加拿大境内申请过延期或其他许可", "Have you applied to extend your stay?"),
               templateItem(3, "申请原因", "Reason for this application")};
    return t;
}

// Passes the largest int64 as questionBlocks' second argument, where the reading tests pass the
// template's item count. A nullopt result means the export fits; otherwise the string says how it
// differs.
std::optional<QString> difference(const QTemplate &t, const std::vector<BWTextLine> &raw) {
    const auto lines = cleaned(raw);
    return templateDifference(t, lines, questionBlocks(lines, std::numeric_limits<std::int64_t>::max()));
}

// Under the cases, the trailing asterisk is dropped before comparing, and a heading split over two
// heading lines is joined. A question printed in the template's English counts as a match. A
// longer question that only starts with the template's words does not. The message quotes the
// printed and template questions by their number. A shorter export is reported by its question
// count against the template's.
TEST(TemplateFit, AnExportFitsWhenEveryQuestionIsPrintedWithTheTemplatesWords) {
    struct Case {
        const char *name;
        std::vector<BWTextLine> lines;
        std::optional<QString> expected;
    };
    // Questions 1 and 3 stay the same in every case; with() puts a different question 2 between
    // them.
    const std::vector<BWTextLine> q1 = {line("1. 姓名（拼音，与护照一致）*", kHeading), line("WANG")};
    const std::vector<BWTextLine> q3 = {line("3. 申请原因*", kHeading), line("Work")};
    // Takes the first list by value, so q1 itself is never changed by the appends.
    auto with = [](std::vector<BWTextLine> a, const std::vector<BWTextLine> &b, const std::vector<BWTextLine> &c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const Case cases[] = {
        {"the same questions",
         with(q1, {line("2. 以前是否在加拿大境内申请过延期或其他许可", kHeading), line("否")}, q3), std::nullopt},
        {"a heading wrapped over two lines",
         with(q1, {line("2. 以前是否在加拿大境内申请过延", kHeading), line("期或其他许可*", kHeading), line("否")}, q3),
         std::nullopt},
        {"the English question printed instead",
         with(q1, {line("2. Have you applied to extend your stay?", kHeading), line("No")}, q3), std::nullopt},
        {"another question under the same number",
         with(q1, {line("2. 目前在加拿大的身份*", kHeading), line("工人 Worker")}, q3),
         QStringLiteral("第 2 题「目前在加拿大的身份」与模板的「以前是否在加拿大境内申请过延期或其他许可」不同")},
        {"a longer question that starts with the template's words",
         with(q1, {line("2. 以前是否在加拿大境内申请过延期或其他许可*", kHeading), line("否")},
              {line("3. 申请原因及计划*", kHeading), line("Work")}),
         QStringLiteral("第 3 题「申请原因及计划」与模板的「申请原因」不同")},
        {"fewer questions than the template", q1, QStringLiteral("问卷有 1 题，模板有 3 题")},
    };
    // A fresh template for each case, with the case name printed on failure.
    for (const Case &c : cases) EXPECT_EQ(difference(threeQuestions(), c.lines), c.expected) << c.name;
}

// kind is the template item's kind, answer the expected clientAnswer and status the expected
// status after reading.
struct ChoiceCase {
    const char *name;
    const char *kind;
    std::vector<BWTextLine> options;
    std::string answer;
    QStatus status;
};

TEST(TemplateReading, AChoiceIsTheTemplatesOptionMarkedChosenOrWaits) {
    // The template's option labels, the same for every case. The readers must match printed
    // options against these.
    const std::vector<std::string> options = {"是 Yes", "否 No", "延长访客身份（访客记录） Visitor record"};
    // Each option is drawn with an open mark, i.e. offered but not chosen.
    const BWTextLine yes = option("是 Yes", BWMark::open), no = option("否 No", BWMark::open),
                     visitor = option("延长访客身份（访客记录） Visitor record", BWMark::open);
    // Copies the line and fills its mark, so the shared open lines stay unchanged.
    auto chosen = [](BWTextLine l) {
        l.mark = BWMark::filled;
        return l;
    };
    // Each case expects an answer only when the marks are clear. No marks, an unclear mark, or an
    // option missing its mark leave the answer empty and waiting. Two filled marks are joined with
    // "; " and wait unless the kind allows several. A chosen label's unmarked next line is joined
    // to it with a space. "否No" is matched to the template's "否 No" and answered in the template's
    // form. A chosen option the template lacks is kept but waits.
    const ChoiceCase cases[] = {
        {"one option marked chosen", "choice", {yes, chosen(no), visitor}, "否 No", QStatus::ok},
        {"nothing chosen", "choice", {yes, no, visitor}, "", QStatus::needsConfirm},
        {"no marks drawn", "choice", {line("是 Yes"), line("否 No")}, "", QStatus::needsConfirm},
        {"a mark that is unclear",
         "choice",
         {yes, option("否 No", BWMark::unclear), visitor},
         "",
         QStatus::needsConfirm},
        {"an option printed without its mark",
         "choice",
         {line("是 Yes"), chosen(no), visitor},
         "",
         QStatus::needsConfirm},
        {"two chosen where one is allowed",
         "choice",
         {chosen(yes), chosen(no), visitor},
         "是 Yes; 否 No",
         QStatus::needsConfirm},
        {"two chosen where several are allowed",
         kMultipleChoiceKind,
         {chosen(yes), chosen(no), visitor},
         "是 Yes; 否 No",
         QStatus::ok},
        {"a chosen label wrapped over two lines",
         "choice",
         {yes, no, option("延长访客身份（访客记录）", BWMark::filled), line("Visitor record")},
         "延长访客身份（访客记录） Visitor record",
         QStatus::ok},
        {"spacing and full-width forms aside",
         "choice",
         {yes, chosen(option("否No", BWMark::open))},
         "否 No",
         QStatus::ok},
        {"a chosen option the template does not offer",
         "choice",
         {yes, chosen(option("不适用 Not applicable", BWMark::open))},
         "不适用 Not applicable",
         QStatus::needsConfirm},
    };
    for (const ChoiceCase &c : cases) {
        QTemplate t;
        t.items = {templateItem(1, "配偶是否随行", "Is your spouse with you?", c.kind, options)};
        // The heading has its asterisk and the grey English subtitle, as an export prints them;
        // the options follow.
        std::vector<BWTextLine> raw = {line("1. 配偶是否随行*", kHeading), line("Is your spouse with you?", kSubtitle)};
        raw.insert(raw.end(), c.options.begin(), c.options.end());
        const auto lines = cleaned(raw);
        // The template has one item, so one is passed as the block count.
        const std::vector<QItem> items = itemsFromTemplate(t, lines, questionBlocks(lines, 1));
        // ASSERT rather than EXPECT, so items[0] is never read from an empty result.
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].clientAnswer, c.answer) << c.name;
        EXPECT_EQ(items[0].status, c.status) << c.name;
    }
}

// "是" also appears inside the question "配偶是否随行", yet it must be kept as the answer rather than
// taken for part of the question.
TEST(TemplateReading, AShortAnswerThatRepeatsTheQuestionsWordsIsStillTheAnswer) {
    QTemplate t;
    t.items = {templateItem(1, "配偶是否随行", "Is your spouse with you?"), templateItem(2, "备注", "Notes")};
    const auto lines = cleaned({line("1. 配偶是否随行*", kHeading), line("Is your spouse with you?", kSubtitle),
                                line("是"), line("2. 备注", kHeading), line("Notes"), line("None")});
    // Two template items, so two blocks are asked for.
    const std::vector<QItem> items = itemsFromTemplate(t, lines, questionBlocks(lines, 2));
    EXPECT_EQ(items[0].clientAnswer, "是");
    EXPECT_EQ(items[1].clientAnswer, "None");  // the English question on its own line is no answer
}

// Every question is built from its printed heading alone, so the layout rules decide each field.
TEST(FreeReading, QuestionsAreReadAsPrinted) {
    // The title line is large and at lightness 1; no item in the expected JSON takes it as a
    // question or section.
    const std::vector<BWTextLine> raw = {
        line("临时居民申请问卷 TR Questionnaire", {15, true, 1}),
        line("基本信息 Personal details", kSection),
        line("1. 姓名（与护照一致）*", kHeading),
        line("Full name as in your passport", kSubtitle),
        line("WANG XIAOMING 王小明"),
        line("2. Montreal or Toronto?"),  // a numbered line of an answer, set as an answer: no heading
        line("2. 婚姻状况*", kHeading),
        line("Marital status", kSubtitle),
        option("未婚 Single", BWMark::open),
        option("已婚 Married (with a", BWMark::filled),
        line("certificate)"),
        line("联系 Contact", kSection),
        line("3. 您会说哪些语言（可多选）", kHeading),
        line("(choose all that apply)", kHeading),
        option("中文", BWMark::filled),
        option("English", BWMark::filled),
        option("Français", BWMark::open),
        line("4. Notes", kHeading),
        line("No answer provided", {10.5, false, 0.62}),
        line("5. 是否曾被拒签", kHeading),
        option("是 Yes", BWMark::open),
        option("否 No", BWMark::unclear),
    };
    const auto lines = cleaned(raw);
    // Passes true here, where the next test, whose export has no marks, passes false.
    const std::vector<QItem> items =
        itemsWithoutTemplate(lines, questionBlocks(lines, std::numeric_limits<std::int64_t>::max()), true);
    // Full-width parentheses become ASCII and the asterisk is dropped in questionZH. The unbolded
    // "2. Montreal…" joins q1's answer with a space. Only q1, which asks the respondent's own
    // name, gets record "name". The wrapped "Married (with a / certificate)" label is joined. The
    // second heading line of q3 becomes its questionEN. The pale "No answer provided" (0.62)
    // leaves q4 empty but ok. The unclear mark leaves q5 waiting. Text items carry no options.
    const json expected = json::parse(R"json([
      {"qid":"q1","order":1,"section":"基本信息 Personal details","questionZH":"姓名(与护照一致)","questionEN":"Full name as in your passport","kind":"text","clientAnswer":"WANG XIAOMING 王小明 2. Montreal or Toronto?","consultantValue":"","status":"ok","record":"name"},
      {"qid":"q2","order":2,"section":"基本信息 Personal details","questionZH":"婚姻状况","questionEN":"Marital status","kind":"choice","options":["未婚 Single","已婚 Married (with a certificate)"],"clientAnswer":"已婚 Married (with a certificate)","consultantValue":"","status":"ok"},
      {"qid":"q3","order":3,"section":"联系 Contact","questionZH":"您会说哪些语言(可多选)","questionEN":"(choose all that apply)","kind":"choice","options":["中文","English","Français"],"clientAnswer":"中文; English","consultantValue":"","status":"ok"},
      {"qid":"q4","order":4,"section":"联系 Contact","questionZH":"","questionEN":"Notes","kind":"text","clientAnswer":"","consultantValue":"","status":"ok"},
      {"qid":"q5","order":5,"section":"联系 Contact","questionZH":"是否曾被拒签","questionEN":"","kind":"choice","options":["是 Yes","否 No"],"clientAnswer":"","consultantValue":"","status":"needsConfirm"}
    ])json");
    // The sizes are checked first, so expected[i] is never out of range.
    ASSERT_EQ(items.size(), expected.size());
    // Compared as JSON, so every field, including absent options and record, must match; failures
    // name the qid.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(toJSON(items[i]), expected[i]) << items[i].qid;
}

// Without marks anywhere a choice's options are lines of text: an answer of several lines may be
// them, and waits for the consultant.
TEST(FreeReading, WithoutMarksAnAnswerOfSeveralLinesWaits) {
    const auto lines = cleaned({line("1. 婚姻状况", kHeading), line("未婚 Single"), line("已婚 Married"),
                                line("2. 电子邮箱", kHeading), line("a@example.com")});
    // With no marks, the choice kind cannot be seen, so the item stays text.
    const std::vector<QItem> items = itemsWithoutTemplate(lines, questionBlocks(lines, 10), false);
    ASSERT_EQ(items.size(), 2u);
    // The two option lines are joined with a space into one answer. It waits because it may be a
    // list of options rather than the client's answer. A one-line answer such as the email stands.
    EXPECT_EQ(items[0].clientAnswer, "未婚 Single 已婚 Married");
    EXPECT_EQ(items[0].status, QStatus::needsConfirm);
    EXPECT_EQ(items[1].clientAnswer, "a@example.com");
    EXPECT_EQ(items[1].status, QStatus::ok);
}

// The printed question tests come in three groups: splitting the two languages, the heading and
// key forms, and spotting a question about the respondent's own name.
TEST(QuestionText, LanguagesNamesAndHeadings) {
    struct Split {
        const char *printed, *zh, *en;
    };
    // The Chinese and English parts are found whichever comes first. A Latin word inside Chinese
    // text ("DLI") stays with the Chinese, and full-width punctuation is kept as printed.
    const Split splits[] = {
        {"姓名（拼音，与护照一致） Full name as shown in your passport", "姓名（拼音，与护照一致）",
         "Full name as shown in your passport"},
        {"Full name 姓名", "姓名", "Full name"},
        {"学校名称及DLI编号（仅学习许可）", "学校名称及DLI编号（仅学习许可）", ""},
        {"Email address", "", "Email address"},
    };
    for (const Split &s : splits) {
        const auto [zh, en] = splitLanguages(QString::fromUtf8(s.printed));
        EXPECT_EQ(zh, QString::fromUtf8(s.zh)) << s.printed;
        EXPECT_EQ(en, QString::fromUtf8(s.en)) << s.printed;
    }
    // headingQuestion drops the number, its period and a trailing asterisk even after a space.
    EXPECT_EQ(headingQuestion(QStringLiteral("12. 婚姻状况 *")), QStringLiteral("婚姻状况"));
    // questionKey keeps the number and period but removes spaces and the asterisk. It folds
    // full-width parentheses to ASCII and lowercases Latin letters.
    EXPECT_EQ(questionKey(QStringLiteral("1. 姓名（拼音）* Full Name")), QStringLiteral("1.姓名(拼音)fullname"));

    struct Own {
        const char *zh, *en;
        bool own;
    };
    // A question counts as asking the respondent's own name in either language, but not one about
    // a spouse's, children's or school's name.
    const Own owns[] = {{"姓名（拼音）", "", true},       {"", "Full name as in your passport", true},
                        {"", "What is your name?", true}, {"配偶或同居伴侣的姓名及出生日期", "", false},
                        {"", "Children: names", false},   {"", "Name of your school", false}};
    for (const Own &o : owns)
        EXPECT_EQ(asksForOwnName(QString::fromUtf8(o.zh), QString::fromUtf8(o.en)), o.own) << o.zh << o.en;
}

// The lines are 0 "1. Cities", 1 "1. Toronto", 2 "2. Montreal", 3 "2. Reason", 4 "Work" and 5 "3.
// Other". Only the bold lines open blocks, so {1, 0, 3} and {2, 3, 6} read as number, first line
// and one past the last.
TEST(QuestionBlocks, LaterHeadingsAreSetLikeTheFirst) {
    const auto lines = cleaned({line("1. Cities", kHeading), line("1. Toronto"), line("2. Montreal"),
                                line("2. Reason", kHeading), line("Work"), line("3. Other", kAnswer)});
    const std::vector<QuestionBlock> blocks = questionBlocks(lines, 10);
    EXPECT_EQ(blocks, (std::vector<QuestionBlock>{{1, 0, 3}, {2, 3, 6}}));
}

// The cases feed cleanExport plain strings. The name is the line under "Respondent", with the
// glued "Time to complete" label and the "18:42" time cut off. An anonymous respondent or a screen
// label gives an empty name. Every case removes the respondent lines and keeps the rest.
TEST(RespondentName, TheExportsRespondentBlock) {
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        QString respondent;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"a named respondent", {"Respondent", "WANG XIAOMING", "1. A"}, QStringLiteral("WANG XIAOMING"), {"1. A"}},
        {"the time to complete beside it",
         {"RespondentTime to complete", "WANG XIAOMING18:42", "1. A"},
         QStringLiteral("WANG XIAOMING"),
         {"1. A"}},
        {"anonymous", {"RespondentTime to complete", "Anonymous respondent18:42", "1. A"}, QString(), {"1. A"}},
        {"furniture below the label is no name", {"Respondent", "View results", "1. A"}, QString(), {"1. A"}},
    };
    for (const Case &c : cases) {
        const CleanedExport e = cleanExport(c.lines);
        EXPECT_EQ(e.respondent, c.respondent) << c.name;
        std::vector<std::string> kept;
        for (const ExportLine &l : e.lines) kept.push_back(l.text.toStdString());
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// Case, word order, accents and hyphens are ignored. A Chinese name is compared only with
// nameNative, so a member without one cannot be compared; an empty name never can.
TEST(RespondentName, ComparedWithTheMembersName) {
    ClientProfile member;
    member.name = {"WANG", "XIAOMING"};
    member.nameNative = "王小明";
    ClientProfile latinOnly;
    latinOnly.name = {"ZHANG", "WEI"};
    struct Case {
        const char *name;
        const ClientProfile *member;
        NameComparison expected;
    };
    const Case cases[] = {
        {"WANG XIAOMING 王小明", &member, NameComparison::same},
        {"Xiaoming Wang", &member, NameComparison::same},
        {"wáng xiao-ming", &member, NameComparison::same},
        {"王小明", &member, NameComparison::same},
        {"LI NA 李娜", &member, NameComparison::different},
        {"WANG XIAOMING", &latinOnly, NameComparison::different},
        {"王小明", &latinOnly, NameComparison::notComparable},  // nothing to compare Chinese with
        {"", &member, NameComparison::notComparable},
    };
    for (const Case &c : cases) EXPECT_EQ(compareWithMember(c.name, *c.member), c.expected) << c.name;

    // A questionnaire whose respondent and name-record answer both match the member yields
    // nothing. Otherwise it lists the respondent first, then the answer.
    Questionnaire q;
    q.respondent = "WANG XIAOMING";
    QItem name;
    name.record = kNameRecord;
    name.clientAnswer = "WANG XIAOMING 王小明";
    q.items = {name};
    EXPECT_EQ(namesDifferingFromMember(q, member), std::vector<std::string>{});
    EXPECT_EQ(namesDifferingFromMember(q, latinOnly),
              (std::vector<std::string>{"WANG XIAOMING", "WANG XIAOMING 王小明"}));
    // The name parts and the native name are joined with single spaces.
    EXPECT_EQ(memberName(member), "WANG XIAOMING 王小明");
}

// A choice read from its marks stands as the client's answer until the consultant sets a value.
TEST(QuestionnaireReviewStatus, AReadChoiceStands) {
    // The three arguments are the kind, the client's answer and the consultant's value. A read
    // choice stands as ok, an empty one waits, and a consultant value confirms. A value of spaces
    // counts as no value.
    EXPECT_EQ(reviewedStatus("choice", "否 No", ""), QStatus::ok);
    EXPECT_EQ(reviewedStatus("choice", "", ""), QStatus::needsConfirm);
    EXPECT_EQ(reviewedStatus("choice", "否 No", "是 Yes"), QStatus::confirmed);
    EXPECT_EQ(reviewedStatus("text", "", " "), QStatus::ok);
}

// Encoding then decoding gives an equal questionnaire, and record is written under the item.
TEST(QuestionnaireFileFields, RespondentTemplateMismatchAndRecordRoundTrip) {
    Questionnaire q;
    q.importedAt = "2024-03-05T09:41:07Z";
    q.respondent = "WANG XIAOMING";
    q.templateMismatch = "问卷有 12 题，模板有 31 题";
    QItem item;
    item.qid = "q1";
    item.kind = "text";
    item.record = "name";
    q.items = {item};
    const std::string text = encodeQuestionnaire(q);
    EXPECT_EQ(decodeQuestionnaire(text), q);
    json j = json::parse(text);
    EXPECT_EQ(j["items"][0]["record"], "name");
    // A file written before these existed reads with them empty.
    j.erase("respondent");
    j.erase("templateMismatch");
    j["items"][0].erase("record");
    // Without the newer keys, decoding still succeeds with an empty respondent and no record.
    const auto old = decodeQuestionnaire(j.dump());
    ASSERT_TRUE(old);
    EXPECT_EQ(old->respondent, "");
    EXPECT_FALSE(old->items[0].record);
    // A key of the wrong type makes the whole file undecodable, unlike a missing one.
    j["respondent"] = 5;
    EXPECT_FALSE(decodeQuestionnaire(j.dump()));
}

}  // namespace

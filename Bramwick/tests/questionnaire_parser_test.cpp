// Reading a client's questionnaire: the template format, the cleaning of the export's lines, the
// headings and answers, and the whole parse of a printed Microsoft Forms response.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "Questionnaire/QTemplate.h"
#include "Questionnaire/LineCleaning.h"
#include "Questionnaire/QuestionnaireParser.h"
#include "Questionnaire/QuestionnaireReview.h"
#include "Questionnaire/TemplateCache.h"

using nlohmann::json;

namespace {

// Fixed import time handed to fromLines; the choice test checks that it comes back in importedAt
// unchanged, already in the whole-second UTC form that utcTimestamp produces.
const std::string kImportedAt = "2024-03-05T09:41:07Z";

// A template of `count` free-text questions, 1 to count, with the given form lines.
QTemplate textTemplate(int count, std::vector<std::string> formText = {}) {
    // Each item gets marker n, section "S", kind "text", no options and two question texts, so the
    // reader seeks headings "1." up to "count." in that order.
    QTemplate t;
    t.templateId = "t";
    t.formText = std::move(formText);
    for (int n = 1; n <= count; ++n)
        t.items.push_back({n, "S", "text", std::nullopt, "Q" + std::to_string(n), "问" + std::to_string(n)});
    return t;
}

// Answers come out in template order, one per item, so a case's expected vector lines up with
// questions 1, 2, 3 and so on.
std::vector<std::string> answers(const Questionnaire &q) {
    std::vector<std::string> out;
    for (const QItem &item : q.items) out.push_back(item.clientAnswer);
    return out;
}

// Browser-printed questionnaires use Radicals Supplement code points for some shared glyphs; they
// read as the ideographs the template's options use.
TEST(LineCleaningRadicals, SupplementRadicalsReadAsTheirIdeographs) {
    // foldRadicals swaps only the supplement code points and leaves the other characters alone.
    EXPECT_EQ(foldRadicals(QStringLiteral("⻓期居住")), QStringLiteral("长期居住"));
    // normalizedLine also folds radicals and trims the ends, but keeps the single inner space.
    EXPECT_EQ(normalizedLine(QStringLiteral("  ⻓期 ⺠生 ")), QStringLiteral("长期 民生"));
    // A Kangxi radical is not in the fold table; it reaches its ideograph through NFKC
    // normalization.
    EXPECT_EQ(normalizedLine(QStringLiteral("⼈")), QStringLiteral("人"));  // a Kangxi radical: NFKC
    // A supplement radical with no mapping passes through unchanged rather than being dropped.
    EXPECT_EQ(foldRadicals(QStringLiteral("⺀")), QStringLiteral("⺀"));    // none given: kept
}

TEST(QuestionnaireAnswers, ReadsTheTextBetweenHeadingsByTheTemplatesNumbers) {
    // lines stand for text already pulled from the export; expected holds one answer per template
    // question, empty where none was read.
    struct Case {
        const char *name;
        int questions;
        std::vector<std::string> formText;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    };
    // Worked case two: headings 1 and 2 are found but 3 is not, so the search stops there; answer
    // 2 takes "y 4. D z" through the end, and questions 3 to 5 stay empty. A line counts as a
    // heading only for the number being sought next.
    const Case cases[] = {
        {"each answer runs to the next heading, the last to the end", 5, {},
         {"1. Name", "WANG", "2. Born", "1990-03-05", "3. City", "Qingdao", "4. Job", "Clerk", "5. Notes", "a", "b"},
         {"WANG", "1990-03-05", "Qingdao", "Clerk", "a b"}},
        {"a missing heading ends the search: 2 runs to the end", 5, {},
         {"1. A", "x", "2. B", "y", "4. D", "z"},
         {"x", "y 4. D z", "", "", ""}},
        {"lines of one answer are joined with single spaces", 2, {},
         {"1. Address", "Unit 1205, 88 Harbour Street", "  Toronto, ON\t", "M5J 0C3", "2. End"},
         {"Unit 1205, 88 Harbour Street Toronto, ON M5J 0C3", ""}},
        {"no answer provided, with and without the full stop", 3, {},
         {"1. A", "No answer provided", "2. B", "No answer provided.", "3. C", "No answer provided!"},
         {"", "", "No answer provided!"}},
        {"a wrapped question line listed in the form text is left out, another is kept", 2,
         {"of your passport", "Required"},
         {"1. Number", "of your passport", "Required", "EJ4471920", "2. Other", "of your visa", "V1"},
         {"EJ4471920", "of your visa V1"}},
        {"page furniture neither ends nor joins an answer", 2, {},
         {"1. Reason", "First part", "Page 2 of 4", "2024-03-05, 14:32", "Respondent", "View results",
          "Time to complete", "Anonymous respondent", "Inland TR Application Questionnaire",
          "https://forms.office.com/Pages/ResponsePage.aspx", "second part", "2. Next", "ok"},
         {"First part second part", "ok"}},
        {"the date header goes, an answer that starts with a date and a comma stays", 3, {},
         {"1. Entry", "2024-08-22, Toronto Pearson Airport", "2. Header", "2024-03-05,", "2024-03-05, 9:05 AM",
          "x", "3. Date", "2024-03-05"},
         {"2024-08-22, Toronto Pearson Airport", "x", "2024-03-05"}},
        {"full-width digits count as plain numbers", 2, {},
         {"１. 姓名", "ＷＡＮＧ", "２．出生", "１９９４-０３-１７"},
         {"WANG", "1994-03-17"}},
        {"a heading for a later number is passed over while an earlier one is sought", 2, {},
         {"2. early", "noise", "1. First", "a", "2. Second", "b"},
         {"a", "b"}},
        {"no headings at all: every answer empty", 2, {}, {"Dear Sir", "Regards"}, {"", ""}},
        {"a number too long for 64 bits is no heading", 1, {},
         {"1. A", "99999999999999999999. not a heading", "kept"},
         {"99999999999999999999. not a heading kept"}},
        {"furniture tests are case-sensitive and whole-line where the form says so", 1, {},
         {"1. A", "page 2 of 4", "respondent", "Respondents", "anonymous x"},
         {"page 2 of 4 respondent Respondents anonymous x"}},
    };
    // Every case also requires status ok for all items: a text question never waits for
    // confirmation, even when its answer is empty.
    for (const Case &c : cases) {
        const Questionnaire q =
            QuestionnaireParser::fromLines(textTemplate(c.questions, c.formText), "t", c.lines, kImportedAt);
        EXPECT_EQ(answers(q), c.expected) << c.name;
        for (const QItem &item : q.items) EXPECT_EQ(item.status, QStatus::ok) << c.name;
    }
}

TEST(QuestionnaireAnswers, ChoiceQuestionsWaitForTheConsultantWhateverTheTextShows) {
    // Question 2 becomes a choice with two options, while 1 and 3 stay text.
    QTemplate t = textTemplate(3);
    t.items[1].kind = "choice";
    t.items[1].options = std::vector<std::string>{"是 Yes", "否 No"};
    // The line under heading 2 equals an option word for word, yet the choice stays unanswered,
    // since fromLines does not take a choice from the text.
    const Questionnaire q =
        QuestionnaireParser::fromLines(t, "inland-tr", {"1. A", "a", "2. B", "是 Yes", "3. C", "c"}, kImportedAt);
    ASSERT_EQ(q.items.size(), 3u);
    EXPECT_EQ(q.templateId, "inland-tr");
    EXPECT_EQ(q.importedAt, kImportedAt);
    const QItem &choice = q.items[1];
    // qid is "q" followed by the marker, and order is the marker itself.
    EXPECT_EQ(choice.qid, "q2");
    EXPECT_EQ(choice.order, 2);
    EXPECT_EQ(choice.clientAnswer, "");
    EXPECT_EQ(choice.status, QStatus::needsConfirm);
    EXPECT_EQ(choice.options, t.items[1].options);
    EXPECT_EQ(choice.consultantValue, "");
    EXPECT_EQ(q.items[2].clientAnswer, "c");
    EXPECT_FALSE(q.items[0].options.has_value());
    // Only the unanswered choice is open; the two text items do not count.
    EXPECT_EQ(openItemCount(q), 1);
}

TEST(QuestionnaireAnswers, TimestampIsUtcWithWholeSeconds) {
    // 10:41:07.900 at UTC+1 is 09:41:07.900 UTC; the 900 ms are cut, not rounded, or the result
    // would end in :08.
    const QDateTime moment(QDate(2024, 3, 5), QTime(10, 41, 7, 900), QTimeZone(3600));
    EXPECT_EQ(QuestionnaireParser::utcTimestamp(moment), "2024-03-05T09:41:07Z");
}

TEST(QuestionnaireTemplate, DecodesStrictlyButToleratesMissingOptionsAndUnknownKeys) {
    // The unknown "extra" key must not stop the item from loading.
    const json item = {{"marker", 1},        {"section", "S"},  {"kind", "choice"}, {"options", {"a", "b"}},
                       {"questionEN", "EN"}, {"questionZH", "中"}, {"extra", 42}};
    const json good = {{"templateId", "x"}, {"title", "T"}, {"formText", {"Required"}}, {"items", {item}}};
    const auto decoded = templateFromJSON(good);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->items.at(0).options, (std::vector<std::string>{"a", "b"}));

    struct Case {
        const char *name;
        json doc;
        bool loads;
    };
    // with and without copy the good document and change one field of item 0, so each case differs
    // from a loading template by that field alone.
    auto with = [&](const char *key, json value) {
        json d = good;
        d["items"][0][key] = std::move(value);
        return d;
    };
    auto without = [&](const char *key) {
        json d = good;
        d["items"][0].erase(key);
        return d;
    };
    json noFormText = good;
    noFormText.erase("formText");
    json titleNumber = good;
    titleNumber["title"] = 3;
    // options may be null or absent, but when present they must be texts; marker must be a whole
    // number; kind, questionZH, formText and title must be present with the right types.
    const Case cases[] = {
        {"options null", with("options", nullptr), true},
        {"options absent", without("options"), true},
        {"options not texts", with("options", {1, 2}), false},
        {"marker missing", without("marker"), false},
        {"marker a text", with("marker", "1"), false},
        {"marker a fraction", with("marker", 1.5), false},
        {"kind null", with("kind", nullptr), false},
        {"questionZH missing", without("questionZH"), false},
        {"formText missing", noFormText, false},
        {"title a number", titleNumber, false},
        {"not an object", json::array(), false},
    };
    for (const Case &c : cases) EXPECT_EQ(templateFromJSON(c.doc).has_value(), c.loads) << c.name;
    // decodeTemplate starts from raw text, so malformed JSON yields no template instead of
    // throwing.
    EXPECT_FALSE(decodeTemplate("{not json"));
}

TEST(QuestionnaireTemplate, ShippedInlandTemplateLoadsWithNumberedQuestions) {
    const auto t = loadTemplate("inland-tr");
    ASSERT_TRUE(t) << "questionnaires/inland-tr.json is not among the resources";
    ASSERT_GE(t->items.size(), 25u);
    std::set<std::string> sections;
    int choices = 0;
    for (size_t i = 0; i < t->items.size(); ++i) {
        const QTemplateItem &item = t->items[i];
        // Markers must equal position plus one; the parse test's answer(n) reads index n-1 on that
        // basis.
        EXPECT_EQ(item.marker, std::int64_t(i + 1));
        EXPECT_FALSE(item.questionZH.empty());
        EXPECT_FALSE(item.questionEN.empty());
        sections.insert(item.section);
        if (item.kind != "text") {
            ++choices;
            EXPECT_TRUE(item.options && !item.options->empty()) << item.marker;
        }
    }
    // The shipped template needs at least four sections and a mix of choice and text questions.
    EXPECT_GE(sections.size(), 4u);
    EXPECT_GT(choices, 0);
    EXPECT_LT(choices, int(t->items.size()));
}

// The template lookup reads BRAMWICK_RESOURCES at every call; these tests point it at a folder of
// their own and put it back afterwards.
class TemplateLookup : public ::testing::Test {
protected:
    // The old value is saved before the override so that TearDown can put it back; an invalid
    // temporary folder stops the test early.
    void SetUp() override {
        saved = qgetenv("BRAMWICK_RESOURCES");
        ASSERT_TRUE(resources.isValid());
        qputenv("BRAMWICK_RESOURCES", resources.path().toUtf8());
    }
    void TearDown() override {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // case is restored as unset.
        if (saved.isEmpty()) qunsetenv("BRAMWICK_RESOURCES");
        else qputenv("BRAMWICK_RESOURCES", saved);
    }
    void write(const QString &relative, const json &doc) {
        ASSERT_TRUE(archive_test::writeText(resources.path() + "/" + relative, doc.dump()));
    }
    // Only the title varies between documents, and the tests compare the title to tell which file
    // was loaded.
    static json templateDoc(const std::string &title) {
        return {{"templateId", "ignored"}, {"title", title}, {"formText", json::array()}, {"items", json::array()}};
    }

    // saved is the value from before SetUp; resources, with everything written into it, is deleted
    // along with the fixture.
    QByteArray saved;
    QTemporaryDir resources;
};

// Each test uses its own template id, because a successful load stays cached for later calls in
// the same process.
TEST_F(TemplateLookup, FailuresAreNotRememberedAndSuccessesAre) {
    // No file yet and then a broken file both fail, and neither failure is kept, so the valid file
    // written afterwards loads.
    EXPECT_FALSE(loadTemplate("later-arriving"));
    ASSERT_TRUE(archive_test::writeText(resources.path() + "/questionnaires/later-arriving.json", "{broken"));
    EXPECT_FALSE(loadTemplate("later-arriving"));
    write("questionnaires/later-arriving.json", templateDoc("first"));
    const auto loaded = loadTemplate("later-arriving");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, "first");
    write("questionnaires/later-arriving.json", templateDoc("second"));
    // The file now says "second", but the cached success from the earlier call is returned.
    EXPECT_EQ(loadTemplate("later-arriving")->title, "first");  // the cache keeps the first
}

TEST_F(TemplateLookup, FallsBackToTheTopOfTheResourcesAndRefusesPaths) {
    // The file sits at the top of the resources folder, not under questionnaires/, and is still
    // found.
    write("top-level-only.json", templateDoc("top"));
    ASSERT_TRUE(loadTemplate("top-level-only"));
    EXPECT_EQ(loadTemplate("top-level-only")->title, "top");
    write("questionnaires/sub/nested.json", templateDoc("nested"));
    // The nested file exists, yet ids containing a slash or a parent step, and the empty id, are
    // refused.
    EXPECT_FALSE(loadTemplate("sub/nested"));
    EXPECT_FALSE(loadTemplate("../questionnaires/sub/nested"));
    EXPECT_FALSE(loadTemplate(""));
}

TEST_F(TemplateLookup, ParseWithoutTemplateFailsWithItsDescription) {
    // The fixture's folder holds no templates, so the parse must throw noTemplate; FAIL is reached
    // only when no exception comes.
    try {
        QuestionnaireParser::parse(QStringLiteral(BW_FIXTURES_DIR "/questionnaire/letter.pdf"), "never-shipped");
        FAIL() << "parsed without a template";
    } catch (const QuestionnaireParser::ParseError &e) {
        EXPECT_EQ(e.which(), QuestionnaireParser::ParseError::noTemplate);
        EXPECT_EQ(e.description(), "找不到问卷题模板资源（questionnaires/*.json 未打进包）");
    }
}

// The printed response of the inland questionnaire (fixtures/questionnaire/inland-tr-response.html,
// printed to PDF by Chromium), read through the engine against the shipped template.
TEST(QuestionnaireParse, ReadsThePrintedInlandResponse) {
    archive_test::app();
    const Questionnaire q = QuestionnaireParser::parse(
        QStringLiteral(BW_FIXTURES_DIR "/questionnaire/inland-tr-response.pdf"), "inland-tr");
    const auto t = loadTemplate("inland-tr");
    ASSERT_TRUE(t);
    ASSERT_EQ(q.items.size(), t->items.size());
    EXPECT_EQ(q.templateId, "inland-tr");
    // Twenty characters fit "YYYY-MM-DDTHH:MM:SSZ" exactly, so any fraction of a second would
    // break this check.
    EXPECT_EQ(q.importedAt.size(), 20u);
    EXPECT_EQ(q.importedAt.back(), 'Z');

    // Question n is read at index n-1, relying on the shipped markers running 1 to n in order.
    auto answer = [&](int n) { return q.items.at(size_t(n - 1)).clientAnswer; };
    EXPECT_EQ(answer(1), "WANG XIAOMING 王小明");
    EXPECT_EQ(answer(2), "1994-03-17");  // typed with full-width digits
    EXPECT_EQ(answer(4), "EJ4471920, 2031-05-09");
    EXPECT_EQ(answer(5), "Unit 1205, 88 Harbour Street Toronto, ON M5J 0C3");
    EXPECT_EQ(answer(6), "+1 416 555 0182 / xiaoming.wang@example.com");  // the next section's heading is form text
    EXPECT_EQ(answer(8), "2024-08-22, Toronto Pearson Airport");
    EXPECT_EQ(answer(12), "Post-graduation work after finishing a diploma at Seneca");  // runs over a page break
    EXPECT_EQ(answer(15),
              "My employer has a positive LMIA and offers me a permanent full-time position as a financial analyst.");
    EXPECT_EQ(answer(17), "");  // No answer provided
    EXPECT_EQ(answer(26), "");  // left blank
    EXPECT_EQ(answer(29), "");  // No answer provided.
    EXPECT_EQ(answer(31), "Our first child is due in 2027-03; my wife plans to apply for an open work permit.");

    // The chosen options are dots filled with a gradient (a pattern): read as chosen.
    const std::map<int, std::string> chosen = {{3, "已婚 Married"},         {7, "工人 Worker"},
                                               {11, "否 No"},               {13, "工作许可 Work permit"},
                                               {19, "大专或职业文凭 College diploma"}, {25, "是 Yes"},
                                               {28, "否 No"},               {30, "否 No"}};
    // Here every item must be ok, and each choice must appear in the map, because at throws for
    // any other order.
    for (const QItem &item : q.items) {
        EXPECT_EQ(item.status, QStatus::ok) << item.qid;
        if (item.kind != "text") {
            EXPECT_EQ(item.clientAnswer, chosen.at(int(item.order))) << item.qid;
        }
    }
    EXPECT_EQ(openItemCount(q), 0);
}

TEST(QuestionnaireParse, RefusesFilesThatAreNoQuestionnaire) {
    archive_test::app();
    // The directory and the non-PDF written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString notPdf = dir.path() + "/notes.pdf";
    ASSERT_TRUE(archive_test::writeText(notPdf, "plain text, not a PDF"));
    // Three different faults: not a PDF, no file at all, and a real PDF without question headings.
    // All must be reported the same way.
    const QString cases[] = {
        notPdf,
        dir.path() + "/missing.pdf",
        QStringLiteral(BW_FIXTURES_DIR "/questionnaire/letter.pdf"),  // a PDF without question headings
    };
    for (const QString &path : cases) {
        try {
            QuestionnaireParser::parse(path, "inland-tr");
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining paths are still tried.
            ADD_FAILURE() << "parsed " << path.toStdString();
        } catch (const QuestionnaireParser::ParseError &e) {
            // Each case must raise noPDF with the same description, whatever made the file
            // unreadable.
            EXPECT_EQ(e.which(), QuestionnaireParser::ParseError::noPDF) << path.toStdString();
            EXPECT_EQ(e.description(), "无法读取该 PDF（请确认是 Microsoft Forms 导出的问卷结果）");
        }
    }
}

}  // namespace

// The application's own checks of a member's records: the passport against the stay, the stay's
// dates, the funds, unanswered declarations and the records the member's form requires.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Forms/FormCatalog.h"
#include "Forms/MemberChecks.h"
#include "Forms/SchemaCache.h"
#include "Model/SampleData.h"

namespace {

using Severity = MemberFinding::Severity;

// The fixed day the date checks treat as today: the case with a visit from 2026-12-01 is expected
// to report that start as already past.
constexpr const char *kToday = "2026-12-13";

// Turns findings into tagged lines so that a failed comparison prints what memberChecks actually
// returned. Any severity other than problem or missing is tagged fine, and every finding ends with
// a newline.
std::string describe(const std::vector<MemberFinding> &findings) {
    std::string out;
    for (const MemberFinding &f : findings)
        out += std::string(f.severity == Severity::problem ? "[problem] " : f.severity == Severity::missing ? "[missing] " : "[fine] ") +
               f.text + "\n";
    return out;
}

// A small form: two declarations, a required text, a required date in three fields, a question
// that is not required and a constant.
FormQuestions smallForm() {
    // Form id first, then each question as key, words and required. The expected findings list
    // both bg. questions, though only one is required. They list the three required dob fields as
    // one item, and they never list the required constant.
    return {"IMM5257",
            {{"bg.criminal", "是否有犯罪记录", true},
             {"bg.military", "是否服过兵役", false},
             {"bg.criminalDetails", "犯罪详情", false},
             {"birth.city", "出生城市/镇", true},
             {"dob.year", "出生日期 年", true},
             {"dob.month", "出生日期 月", true},
             {"dob.day", "出生日期 日", true},
             {"uci", "客户编号 UCI", false},
             {"const.yes", "同意", true}}};
}

// The baseline profile every check passes. military = true is an answer just as false is, so
// neither declaration is unanswered.
ClientProfile wellKept() {
    ClientProfile p;
    p.passport.expires = "2030-01-01";
    p.birthCity = "Beijing";
    p.dob = "1985-06-15";
    p.background.criminal = false;
    p.background.military = true;
    return p;
}

// Funds default to a filled amount, so only the case that passes "" reports the funds as missing.
VisaApplication visit(const char *from, const char *to, const char *funds = "8000") {
    VisaApplication a;
    a.visitFrom = from;
    a.visitTo = to;
    a.funds = funds;
    return a;
}

TEST(MemberChecks, SayOnlyWhatTheRecordsShow) {
    struct Case {
        const char *what;
        ClientProfile profile;
        VisaApplication application;
        std::vector<MemberFinding> expected;
    };
    // Copies the baseline, applies one change and returns it, so each case differs from wellKept()
    // only where it says.
    auto with = [](auto change) {
        ClientProfile p = wellKept();
        change(p);
        return p;
    };
    // A work application has no visit dates and no funds. Its case expects no finding about funds,
    // and it compares the passport with the work end date: 2031-01-31 is not later than
    // 2031-01-31, so it is a problem.
    VisaApplication work;
    work.kind = ApplicationKind::work;
    work.workFrom = "2027-02-01";
    work.workTo = "2031-01-31";
    const FormQuestions form = smallForm();
    // Findings are compared whole and in order: problems and missing items come before the
    // passport's fine finding. The closing all-clear finding appears only when nothing is wrong,
    // as in the first case. When a date does not parse, no order check is expected against it.
    const Case cases[] = {
        {"all is well", wellKept(), visit("2027-03-01", "2027-04-01"),
         {{Severity::fine, "护照 2030-01-01 到期，晚于访问结束日 2027-04-01。"},
          {Severity::fine, "按资料核对，IMM 5257 的护照有效期、日期、声明问题和必填项都没有发现问题。"}}},
        {"the passport ends with the visit", with([](ClientProfile &p) { p.passport.expires = "2027-04-01"; }),
         visit("2027-03-01", "2027-04-01"),
         {{Severity::problem, "护照 2027-04-01 到期，不晚于访问结束日 2027-04-01：护照须在整个停留期内有效。"}}},
        {"no expiry, no end", with([](ClientProfile &p) { p.passport.expires.clear(); }), visit("2027-03-01", ""),
         {{Severity::missing, "护照到期日未填，无法核对护照在访问期间是否有效。"}, {Severity::missing, "访问结束日未填。"}}},
        {"dates out of order and past", wellKept(), visit("2026-12-01", "2026-11-30"),
         {{Severity::problem, "访问开始日 2026-12-01 已过（今天 2026-12-13）。"},
          {Severity::problem, "访问开始日 2026-12-01 不早于结束日 2026-11-30。"},
          {Severity::fine, "护照 2030-01-01 到期，晚于访问结束日 2026-11-30。"}}},
        {"a date that is no date", with([](ClientProfile &p) { p.passport.expires = "2030/01/01"; }),
         visit("next week", "2027-04-01"),
         {{Severity::problem, "护照到期日“2030/01/01”不是 YYYY-MM-DD 格式的日期。"},
          {Severity::problem, "访问开始日“next week”不是 YYYY-MM-DD 格式的日期。"}}},
        {"no funds", wellKept(), visit("2027-03-01", "2027-04-01", ""),
         {{Severity::missing, "停留期间可用资金未填。"}, {Severity::fine, "护照 2030-01-01 到期，晚于访问结束日 2027-04-01。"}}},
        {"a work permit: its own dates, no funds", with([](ClientProfile &p) { p.passport.expires = "2031-01-31"; }), work,
         {{Severity::problem, "护照 2031-01-31 到期，不晚于工作结束日 2031-01-31：护照须在整个停留期内有效。"}}},
        {"unanswered declarations and lacking records",
         with([](ClientProfile &p) {
             // An empty background leaves both declarations unanswered. Clearing birth city and
             // date of birth leaves two required items missing, the date counting once for its
             // three fields.
             p.background = {};
             p.birthCity.clear();
             p.dob.clear();
         }),
         visit("2027-03-01", "2027-04-01"),
         {{Severity::missing, "IMM 5257 的声明问题有 2 项未回答：\n· 是否有犯罪记录\n· 是否服过兵役"},
          {Severity::missing, "IMM 5257 必填而资料中没有的 2 项：\n· 出生城市/镇\n· 出生日期"},
          {Severity::fine, "护照 2030-01-01 到期，晚于访问结束日 2027-04-01。"}}},
    };
    // EXPECT rather than ASSERT, so every case runs and each failure is labelled with the case's
    // name.
    for (const Case &c : cases) {
        const auto found = memberChecks(c.profile, c.application, kToday, &form);
        EXPECT_EQ(found, c.expected) << c.what << ":\n" << describe(found);
    }

    // While the form's questions are not known, only what needs no form is checked.
    ClientProfile unanswered = wellKept();
    // Without a form, unanswered declarations go unreported, and the all-clear text names only
    // passport validity and dates.
    unanswered.background = {};
    EXPECT_EQ(memberChecks(unanswered, visit("2027-03-01", "2027-04-01"), kToday, nullptr),
              (std::vector<MemberFinding>{{Severity::fine, "护照 2030-01-01 到期，晚于访问结束日 2027-04-01。"},
                                          {Severity::fine, "按资料核对，护照有效期和日期都没有发现问题。"}}));
}

// The real forms: the sample client answers every question the visitor visa form asks; a member
// with nothing but a name lacks what both forms require, and nothing is said twice.
TEST(MemberChecks, TheFormsOwnQuestions) {
    // Each application kind is checked against its own form, whose id comes from memberFormId.
    for (ApplicationKind kind : {ApplicationKind::visit, ApplicationKind::work}) {
        const std::string id = memberFormId(kind);
        const FormMapping *mapping = catalogForm(id);
        ASSERT_NE(mapping, nullptr) << id;
        // An ASSERT here ends the whole test, because the checks below would test nothing without
        // a mapping and questions.
        const FormQuestions form = formQuestions(*mapping, SchemaCache::lookup(id));
        ASSERT_FALSE(form.questions.empty()) << id;
        auto asks = [&form](const std::string &key) {
            return std::any_of(form.questions.begin(), form.questions.end(), [&](const FormQuestion &q) { return q.key == key; });
        };
        EXPECT_TRUE(asks("bg.criminal")) << id;
        EXPECT_TRUE(asks("passport.expires")) << id;
        // The questions the checks list read apart.
        std::set<std::string> words;
        // Required and declaration questions are listed by their words, so two with the same words
        // would read as one item. insert(...).second is false on such a duplicate.
        for (const FormQuestion &q : form.questions)
            if (q.required || q.key.starts_with("bg.")) {
                EXPECT_TRUE(words.insert(q.words).second) << id << ": two questions read " << q.words;
            }

        // A member with nothing but a family name and a default application of this kind. The
        // output must report unanswered declarations and missing required records, birth city
        // among them, but not the family name, which is filled.
        ClientProfile bare;
        bare.name.family = "LI";
        VisaApplication application;
        application.kind = kind;
        const auto found = memberChecks(bare, application, kToday, &form);
        const std::string all = describe(found);
        EXPECT_NE(all.find(printedFormNumber(id) + " 的声明问题有"), std::string::npos) << all;
        EXPECT_NE(all.find(printedFormNumber(id) + " 必填而资料中没有的"), std::string::npos) << all;
        EXPECT_NE(all.find("出生城市"), std::string::npos) << all;
        EXPECT_EQ(all.find("姓（与护照一致）"), std::string::npos) << all;  // the name is there
        // Splits the text at each newline, bullet lines inside a finding included. For "a\nb\n"
        // the pieces are "a" then "b", and start reaches size(). A line counted twice in the
        // multiset fails.
        std::multiset<std::string> lines;
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            lines.insert(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        for (const std::string &line : lines) EXPECT_EQ(lines.count(line), 1u) << "said twice: " << line << "\n" << all;
    }
    const FormQuestions visitor = formQuestions(*catalogForm("IMM5257"), SchemaCache::lookup("IMM5257"));
    VisaApplication trip = demoApplication();
    // Today is the earlier of the trip's start and kToday, so the sample's start is never reported
    // as past. Text comparison orders YYYY-MM-DD dates as dates.
    const auto sample = memberChecks(demoProfile(), trip, trip.visitFrom < kToday ? trip.visitFrom : kToday, &visitor);
    // The sample must end on a fine finding and contain no problem or missing finding at all.
    EXPECT_EQ(sample.back().severity, Severity::fine) << describe(sample);
    EXPECT_EQ(std::count_if(sample.begin(), sample.end(), [](const MemberFinding &f) { return f.severity != Severity::fine; }), 0)
        << describe(sample);
}

}  // namespace

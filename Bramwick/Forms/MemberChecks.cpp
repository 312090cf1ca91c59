/*
 * Builds the list of findings about one member's records. memberChecks takes the stay from the
 * application's kind. It checks the passport expiry against the stay's end, the stay's dates
 * against today and each other, and the funds for a visit. When the form's questions are known, it
 * also lists unanswered declarations and required records, then sorts everything by severity.
 * formQuestions turns a form mapping and its field schema into the question list that the form
 * check reads. Dates are compared as YYYY-MM-DD strings, whose text order is their calendar order.
 */
#include "Forms/MemberChecks.h"

#include <algorithm>
#include <map>

#include "Forms/ConceptValues.h"
#include "Forms/QuestionWords.h"
#include "Model/DateText.h"

namespace {

using Severity = MemberFinding::Severity;

bool isDate(const std::string &text) { return isWholeDateText(QString::fromStdString(text)); }

// A date's three keys ("dob.year", "dob.month", "dob.day") are one record: the words of its
// first key without the part's own word.
std::string recordKey(const std::string &key) {
    // A suffix counts only when the key is longer than it, so "dob.month" gives "dob" while a bare
    // ".day" stays whole; a key with no date suffix is its own record.
    for (const char *part : {".year", ".month", ".day"}) {
        const std::string_view p(part);
        if (key.size() > p.size() && key.compare(key.size() - p.size(), p.size(), p) == 0)
            return key.substr(0, key.size() - p.size());
    }
    return key;
}

std::string withoutDatePart(std::string words) {
    // Drops one trailing year, month or day word, trying the spaced forms first, then any trailing
    // blanks, so the three parts of a date share one label: "出生 日" gives "出生".
    for (const char *part : {" 年", " 月", " 日", "年", "月", "日"}) {
        const std::string_view p(part);
        if (words.size() > p.size() && words.compare(words.size() - p.size(), p.size(), p) == 0) {
            words.erase(words.size() - p.size());
            break;
        }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
}

// One item a line.
std::string listed(const std::vector<std::string> &words) {
    std::string out;
    // Every item starts a new line with a bullet, so the result begins with a line break and reads
    // right after the heading text.
    for (const std::string &w : words) out += "\n· " + w;
    return out;
}

// The records the passport, stay and funds checks speak of themselves.
bool checkedApart(const std::string &key) {
    // The required-records check skips these keys because checkPassport, checkStay and the funds
    // check in memberChecks report them already.
    for (const char *k : {"passport.expires", "app.visit.from", "app.visit.to", "app.workFrom", "app.workTo", "app.funds"})
        if (key == k) return true;
    return false;
}

bool isDeclaration(const std::string &key) {
    // A "bg." key is a declaration unless it ends in "Details"; those are treated as ordinary
    // records.
    return key.compare(0, 3, "bg.") == 0 && !key.ends_with("Details");
}

struct Stay {
    const char *name;  // "访问" / "工作"
    std::string from, to;
};

Stay stayOf(const VisaApplication &a) {
    // A work application's stay is its work period; any other kind uses the visit dates.
    if (a.kind == ApplicationKind::work) return {"工作", a.workFrom, a.workTo};
    return {"访问", a.visitFrom, a.visitTo};
}

void checkStay(const Stay &stay, std::string_view today, std::vector<MemberFinding> &out) {
    const std::string name = stay.name;
    for (const auto &[date, which] : {std::pair{stay.from, "开始日"}, std::pair{stay.to, "结束日"}}) {
        // Each end gets at most one finding: missing when empty, a problem when it is not a whole
        // date.
        if (date.empty())
            out.push_back({Severity::missing, name + which + "未填。"});
        else if (!isDate(date))
            out.push_back({Severity::problem, name + which + "“" + date + "”不是 YYYY-MM-DD 格式的日期。"});
    }
    // This is a plain string comparison, valid because both sides are YYYY-MM-DD: "2024-03-01" <
    // "2024-10-01". A stay that starts today is not reported as past.
    if (isDate(stay.from) && stay.from < today)
        out.push_back({Severity::problem, name + "开始日 " + stay.from + " 已过（今天 " + std::string(today) + "）。"});
    // Equal start and end is also a problem, since !(from < to) holds when they match.
    if (isDate(stay.from) && isDate(stay.to) && !(stay.from < stay.to))
        out.push_back({Severity::problem, name + "开始日 " + stay.from + " 不早于结束日 " + stay.to + "。"});
}

void checkPassport(const Passport &passport, const Stay &stay, std::vector<MemberFinding> &out) {
    const std::string end = std::string(stay.name) + "结束日";
    // Each early return leaves exactly one passport finding, so a missing or malformed expiry is
    // not also compared with the stay.
    if (passport.expires.empty()) {
        out.push_back({Severity::missing, "护照到期日未填，无法核对护照在" + std::string(stay.name) + "期间是否有效。"});
        return;
    }
    if (!isDate(passport.expires)) {
        out.push_back({Severity::problem, "护照到期日“" + passport.expires + "”不是 YYYY-MM-DD 格式的日期。"});
        return;
    }
    if (!isDate(stay.to)) return;  // the stay's own check says what is wrong with its end
    // Expiring on the stay's last day counts as too early: with expires "2025-06-30" and end
    // "2025-06-30", the <= holds.
    if (passport.expires <= stay.to)
        out.push_back({Severity::problem, "护照 " + passport.expires + " 到期，不晚于" + end + " " + stay.to +
                                              "：护照须在整个停留期内有效。"});
    else
        out.push_back({Severity::fine, "护照 " + passport.expires + " 到期，晚于" + end + " " + stay.to + "。"});
}

void checkForm(const ClientProfile &profile, const VisaApplication &application, const FormQuestions &form,
               std::vector<MemberFinding> &out) {
    const ConceptMap values = conceptValues(profile, application);
    auto empty = [&values](const std::string &key) {
        const auto it = values.find(key);
        // A key absent from the concept map counts as empty, the same as an empty value.
        return it == values.end() || it->second.empty();
    };
    std::vector<std::string> unanswered, lacking, seen;
    for (const FormQuestion &q : form.questions) {
        if (!empty(q.key)) continue;
        // Declarations are listed when unanswered, whether or not the form marks them required.
        if (isDeclaration(q.key)) {
            unanswered.push_back(q.words);
            continue;
        }
        // Questions the form does not require, fixed "const." values and the records reported
        // elsewhere are left out.
        if (!q.required || q.key.compare(0, 6, "const.") == 0 || checkedApart(q.key)) continue;
        const std::string record = recordKey(q.key);
        // seen holds one entry per record, so a date asked as year, month and day is listed once.
        // It appears under the words of the first of its keys met, with the date-part word
        // removed.
        if (std::find(seen.begin(), seen.end(), record) != seen.end()) continue;
        seen.push_back(record);
        lacking.push_back(record == q.key ? q.words : withoutDatePart(q.words));
    }
    const std::string formName = printedFormNumber(form.formId);
    if (!unanswered.empty())
        out.push_back({Severity::missing, formName + " 的声明问题有 " + std::to_string(unanswered.size()) +
                                              " 项未回答：" + listed(unanswered)});
    if (!lacking.empty())
        out.push_back({Severity::missing, formName + " 必填而资料中没有的 " + std::to_string(lacking.size()) +
                                              " 项：" + listed(lacking)});
}

}  // namespace

// Walks the schema in order and keeps only the fields the mapping feeds. at maps a concept key to
// its question's index, so later fields with the same key only widen required (by OR) and keep the
// first field's words. specs stays parallel to questions for the renaming pass below.
FormQuestions formQuestions(const FormMapping &form, const std::vector<BWFieldSpec> &schema) {
    FormQuestions out{form.id, {}};
    std::map<std::string, std::size_t> at;
    std::vector<const BWFieldSpec *> specs;  // each question's first field
    for (const BWFieldSpec &spec : schema) {
        const auto mapped = form.fields.find(spec.path);
        if (mapped == form.fields.end()) continue;
        const std::string &key = mapped->second;
        if (auto it = at.find(key); it != at.end()) {
            out.questions[it->second].required |= spec.required;
            continue;
        }
        const QuestionText text = questionText(spec);
        at.emplace(key, out.questions.size());
        // The table's Chinese label is used when it is known; otherwise the field's own label is
        // used.
        out.questions.push_back({key, text.known() ? text.zh : spec.label, spec.required});
        specs.push_back(&spec);
    }
    // Words the form uses for more than one question ("城市/镇" of a job, of a school) name their
    // part of the form, and their row.
    std::map<std::string, int> uses;
    // Counts are taken before any renaming, so every question sharing the words is renamed,
    // including the first one.
    for (const FormQuestion &q : out.questions) ++uses[q.words];
    for (std::size_t i = 0; i < out.questions.size(); ++i) {
        FormQuestion &q = out.questions[i];
        if (uses[q.words] < 2) continue;
        const BWFieldSpec &spec = *specs[i];
        const std::string part = sectionTitle(spec.section).zh;
        // The part title is prefixed only when the words do not already begin with it; a table row
        // then adds a suffix, e.g. row 2 appends " 第2行".
        if (!part.empty() && q.words.compare(0, part.size(), part) != 0) q.words = part + " · " + q.words;
        if (spec.row > 0) q.words += " 第" + std::to_string(spec.row) + "行";
    }
    return out;
}

std::string memberFormId(ApplicationKind kind) { return kind == ApplicationKind::work ? "IMM1295" : "IMM5257"; }

std::vector<MemberFinding> memberChecks(const ClientProfile &profile, const VisaApplication &application,
                                        std::string_view today, const FormQuestions *form) {
    std::vector<MemberFinding> out;
    const Stay stay = stayOf(application);
    checkPassport(profile.passport, stay, out);
    checkStay(stay, today, out);
    if (application.kind == ApplicationKind::visit && application.funds.empty())
        out.push_back({Severity::missing, "停留期间可用资金未填。"});
    if (form) checkForm(profile, application, *form, out);
    // Severity is declared as problem, missing, fine, so the stable sort puts problems first and
    // keeps each group in the order the checks added them.
    std::stable_sort(out.begin(), out.end(),
                     [](const MemberFinding &a, const MemberFinding &b) { return a.severity < b.severity; });
    // The summary line is added only when every finding is fine; its wording depends on whether
    // the form checks ran.
    const bool allWell = std::none_of(out.begin(), out.end(), [](const MemberFinding &f) { return f.severity != Severity::fine; });
    if (allWell)
        out.push_back({Severity::fine, form ? "按资料核对，" + printedFormNumber(form->formId) +
                                                  " 的护照有效期、日期、声明问题和必填项都没有发现问题。"
                                            : std::string("按资料核对，护照有效期和日期都没有发现问题。")});
    return out;
}

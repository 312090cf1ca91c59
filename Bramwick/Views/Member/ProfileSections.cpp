/*
 * Builds the editor sections of a client's profile screen, in order, from one snapshot of the
 * record taken through the RecordAccess. Each row is bound to one field by an accessor lambda that
 * returns a reference into the record, so a row's write reaches that exact field. Rows that depend
 * on an answer appear only when the snapshot answers yes or the dependent fields already hold
 * data, so stored data is never hidden. Repeating lists go through listSections, whose add and
 * remove closures read the whole record, change the list and write the record back. The sections
 * show the record as it was when built, so a change that should show or hide rows appears only
 * once profileSections runs again.
 */
#include "Views/Member/ProfileSections.h"

#include <QCoreApplication>

namespace {

// A row's or section's words, through the translation of this screen (lupdate: -tr-function-alias
// translate+=words).
QString words(const char *text) { return QCoreApplication::translate("ProfileSections", text); }

using Kind = EditorRow::Kind;
// Turns a member path into an accessor that returns a reference to that field of the record passed
// in, the form every row builder below takes.
#define FIELD(expr) [](ClientProfile &record) -> auto & { return record.expr; }

// The rows each list of the forms holds: more entries are kept but reach no form.
constexpr size_t kJobRows = 3;
// Entries past these counts still get a section, marked with a note by listSections.
constexpr size_t kPreviousCountryRows = 2;
// With one row, education never gets an add button, because listSections always shows at least one
// section.
constexpr size_t kSchoolRows = 1;

// Compares codes, not the shown text, so the check does not depend on the language the choice is
// displayed in. The choices are always looked up for the visit kind, whatever kind the screen is
// built for.
bool partnered(const ClientProfile &p) {
    const std::string code = choiceCodeForText(recordChoices("maritalStatus", ApplicationKind::visit), p.maritalStatus);
    return code == "01" || code == "03";  // married, common-law
}

// When the residence status maps to code 06, residenceRows adds a row for explaining the status.
bool statusIsOther(const std::string &status) {
    return choiceCodeForText(recordChoices("residence.status", ApplicationKind::visit), status) == "06";
}

// Only an answer equal to true counts as yes; the callers also check for stored data, so a changed
// answer never hides fields that already hold something.
bool yes(const YesNo &answer) { return answer == true; }

// The rows of a country lived in, reached through `at`.
template <class At>
std::vector<EditorRow> residenceRows(const RecordAccess<ClientProfile> &a, At at, const Residence &now, ApplicationKind kind) {
    // `now` is the snapshot of this residence and only decides whether the explanation row is
    // shown; the rows themselves write through `at` into whatever record they are given.
    std::vector<EditorRow> rows = {
        choiceRow(
            words("国家 Country"), a, [at](ClientProfile & r) -> auto & { return at(r).country; }, "residence.country",
            kind),
        choiceRow(
            words("身份 Status"), a, [at](ClientProfile & r) -> auto & { return at(r).status; }, "residence.status",
            kind)};
    if (statusIsOther(now.status))
        rows.push_back(fieldRow(
            words("其他身份说明 Other"), a, [at](ClientProfile & r) -> auto & { return at(r).other; }));
    rows.push_back(fieldRow(
        words("起 From (YYYY-MM-DD)"), a, [at](ClientProfile & r) -> auto & { return at(r).from; }, Kind::date));
    rows.push_back(fieldRow(
        words("止 To (YYYY-MM-DD)"), a, [at](ClientProfile & r) -> auto & { return at(r).to; }, Kind::date));
    return rows;
}

template <class At>
std::vector<EditorRow> phoneRows(const RecordAccess<ClientProfile> &a, At at, bool withType, ApplicationKind kind) {
    // withType is false only for the fax, which has no type row.
    std::vector<EditorRow> rows;
    if (withType)
        rows.push_back(choiceRow(
            words("类型 Type"), a, [at](ClientProfile & r) -> auto & { return at(r).type; }, "phone.type", kind));
    rows.push_back(fieldRow(
        words("国家代码 Country code（加拿大/美国为 1）"),
        a, [at](ClientProfile & r) -> auto & { return at(r).countryCode; }));
    rows.push_back(fieldRow(
        words("号码 Number"), a, [at](ClientProfile & r) -> auto & { return at(r).number; }));
    rows.push_back(fieldRow(
        words("分机 Ext."), a, [at](ClientProfile & r) -> auto & { return at(r).ext; }));
    return rows;
}

// A list of entries edited one section each: every entry with its rows, a remove button per
// stored entry, an add button while the forms have room, and a note on entries beyond it.
template <class Entry, class Rows>
void listSections(std::vector<EditorSection> &out, const RecordAccess<ClientProfile> &a,
                  std::vector<Entry> ClientProfile::*list, const ClientProfile &p, const QString &title,
                  const QString &addLabel, size_t formRows, Rows rows) {
    // `list` is a pointer to a member, so one template serves every list of the profile.
    const std::vector<Entry> &entries = p.*list;
    // An empty list still shows one blank section, so the first entry can be typed without
    // pressing add.
    const size_t shown = std::max<size_t>(entries.size(), 1);
    for (size_t i = 0; i < shown; ++i) {
        // Writing into a section whose entry is not stored yet (the blank first one) grows the
        // list to reach it, creating it and any entries before it.
        auto entry = [list, i](ClientProfile &r) -> Entry & {
            if ((r.*list).size() <= i) (r.*list).resize(i + 1);
            return (r.*list)[i];
        };
        // The first section carries the plain title; later ones are numbered from 2, e.g. "曾居住国家
        // 2". A blank section is built from a default entry.
        EditorSection s{i == 0 ? title : QStringLiteral("%1 %2").arg(title).arg(i + 1),
                        rows(entry, i < entries.size() ? entries[i] : Entry{})};
        // With kJobRows of 3, the fourth job (i = 3) and every later one get this note.
        if (i >= formRows) s.note = words("表单只有 %1 行，这一条不会填入表单").arg(formRows);
        // Only stored entries can be removed; the blank placeholder has no remove button.
        if (i < entries.size())
            s.remove = [a, list, i] {
                ClientProfile r = a.get();
                // The bound is checked again because the record may have shrunk since this closure
                // was made; an out-of-range index then writes the record back unchanged.
                if (i < (r.*list).size()) (r.*list).erase((r.*list).begin() + long(i));
                a.set(r);
            };
        // The add button sits on the last section only, and only while the sections shown are
        // fewer than the form rows. For example, with 2 jobs stored, 2 < 3 and add shows; with 3
        // it does not.
        if (i + 1 == shown && shown < formRows) {
            s.addLabel = addLabel;
            s.add = [a, list] {
                ClientProfile r = a.get();
                // With an empty list, the shown placeholder is not stored yet, so it is stored
                // first; one press then gives two entries, matching the two sections the next
                // build shows.
                if ((r.*list).empty()) (r.*list).emplace_back();
                (r.*list).emplace_back();
                a.set(r);
            };
        }
        out.push_back(std::move(s));
    }
}

} // namespace

// Every row condition below reads `p` and `b`, this one snapshot, not the live record.
std::vector<EditorSection> profileSections(const RecordAccess<ClientProfile> &a, ApplicationKind kind) {
    const ClientProfile p = a.get();
    const Background &b = p.background;
    std::vector<EditorSection> out;
    // The display name gets a section of its own, ahead of the personal details.
    out.push_back({words("档案"), {fieldRow(words("展示名"), a, FIELD(displayName))}});

    EditorSection identity{words("个人信息 Personal details"),
                           {fieldRow(QStringLiteral("UCI"), a, FIELD(uci)),
                            choiceRow(words("服务语言 Service in"), a, FIELD(serviceLanguage), "serviceLanguage", kind),
                            fieldRow(words("姓 Family name"), a, FIELD(name.family)),
                            fieldRow(words("名 Given name"), a, FIELD(name.given)),
                            answerRow(words("曾用其他姓名 Used another name"), a, FIELD(background.usedOtherName))}};
    // The alias rows show when the answer is yes or when an alias part is already stored.
    if (yes(b.usedOtherName) || !p.aliasName.family.empty() || !p.aliasName.given.empty()) {
        identity.rows.push_back(fieldRow(words("曾用姓 Alias family name"), a, FIELD(aliasName.family)));
        identity.rows.push_back(fieldRow(words("曾用名 Alias given name"), a, FIELD(aliasName.given)));
    }
    // Each row is copied out of the initializer list and then moved into the section, since the
    // list's elements cannot be moved from.
    for (EditorRow row : {choiceRow(words("性别 Sex"), a, FIELD(sex), "sex", kind),
                          fieldRow(words("出生日期 Date of birth (YYYY-MM-DD)"), a, FIELD(dob), Kind::date),
                          fieldRow(words("出生城市 City of birth"), a, FIELD(birthCity)),
                          choiceRow(words("出生国家 Country of birth"), a, FIELD(birthCountry), "birth.country", kind),
                          choiceRow(words("国籍 Citizenship"), a, FIELD(citizenship), "citizenship", kind)})
        identity.rows.push_back(std::move(row));
    out.push_back(std::move(identity));

    // The current residence always shows its rows; only previous residences depend on an answer.
    out.push_back({words("当前居住国 Current country of residence"),
                   residenceRows(
                       a, [](ClientProfile &r) -> Residence & { return r.residence; }, p.residence, kind)});

    EditorSection previous{
        words("曾居住国家 Previous countries of residence"),
        {answerRow(words("过去五年曾在其他国家居住超过六个月"), a, FIELD(background.livedOtherCountry))}};
    out.push_back(std::move(previous));
    // Previous residences appear as a list when answered yes or when any are stored; the answer
    // row itself stays in its own section above.
    if (yes(b.livedOtherCountry) || !p.previousResidences.empty())
        listSections(out, a, &ClientProfile::previousResidences, p, words("曾居住国家"), words("添加曾居住国家"),
                     kPreviousCountryRows,
                     [&a, kind](auto entry, const Residence &now) { return residenceRows(a, entry, now, kind); });

    EditorSection applying{words("申请所在国 Country where applying"),
                           {switchRow(words("与当前居住国相同"), a, FIELD(sameAsCOR))}};
    // The applying-from rows show only while the switch says it differs from the current
    // residence.
    if (!p.sameAsCOR)
        for (EditorRow &row : residenceRows(a, [](ClientProfile &r) -> Residence & { return r.applyingFrom; },
                                            p.applyingFrom, kind))
            applying.rows.push_back(std::move(row));
    out.push_back(std::move(applying));

    EditorSection marriage{
        words("婚姻状况 Marital status"),
        {choiceRow(words("婚姻状况 Marital status"), a, FIELD(maritalStatus), "maritalStatus", kind)}};
    // The date and partner name rows show only for the two partnered marital-status codes.
    if (partnered(p)) {
        marriage.rows.push_back(
            fieldRow(words("结婚/同居日期 Date (YYYY-MM-DD)"), a, FIELD(dateOfMarriage), Kind::date));
        marriage.rows.push_back(fieldRow(words("配偶姓 Family name"), a, FIELD(spouseName.family)));
        marriage.rows.push_back(fieldRow(words("配偶名 Given name"), a, FIELD(spouseName.given)));
    }
    marriage.rows.push_back(
        answerRow(words("曾有婚姻或同居关系 Previously married"), a, FIELD(background.previouslyMarried)));
    // Previous-marriage rows show when answered yes or when a previous partner's name part is
    // stored.
    if (yes(b.previouslyMarried) || !p.previousMarriage.name.family.empty() || !p.previousMarriage.name.given.empty())
        for (EditorRow row :
             {fieldRow(words("前配偶姓 Family name"), a, FIELD(previousMarriage.name.family)),
              fieldRow(words("前配偶名 Given name"), a, FIELD(previousMarriage.name.given)),
              fieldRow(words("前配偶出生日期 (YYYY-MM-DD)"), a, FIELD(previousMarriage.dob), Kind::date),
              choiceRow(words("关系类型 Type of relationship"), a, FIELD(previousMarriage.relationship),
                        "prevMarriage.type", kind),
              fieldRow(words("起 From (YYYY-MM-DD)"), a, FIELD(previousMarriage.from), Kind::date),
              fieldRow(words("止 To (YYYY-MM-DD)"), a, FIELD(previousMarriage.to), Kind::date)})
            marriage.rows.push_back(std::move(row));
    out.push_back(std::move(marriage));

    EditorSection languages{words("语言 Languages"),
                            {choiceRow(words("母语 Native language"), a, FIELD(nativeLanguage), "nativeLanguage", kind),
                             choiceRow(words("能用英语/法语沟通 Able to communicate in"), a, FIELD(ableToCommunicate),
                                       "ableToCommunicate", kind)}};
    // "Most at ease in" appears only when the code is "Both", or when a value is already stored.
    if (choiceCodeForText(recordChoices("ableToCommunicate", kind), p.ableToCommunicate) == "Both" || !p.mostAtEase.empty())
        languages.rows.push_back(
            choiceRow(words("最熟练的语言 Most at ease in"), a, FIELD(mostAtEase), "mostAtEase", kind));
    languages.rows.push_back(
        answerRow(words("参加过英语/法语语言考试 Language test"), a, FIELD(background.languageTestTaken)));
    out.push_back(std::move(languages));

    out.push_back({words("护照 Passport"),
                   {fieldRow(words("号码 Number"), a, FIELD(passport.number)),
                    choiceRow(words("签发国 Country of issue"), a, FIELD(passport.country), "passport.country", kind),
                    fieldRow(words("签发日 Issue date (YYYY-MM-DD)"), a, FIELD(passport.issued), Kind::date),
                    fieldRow(words("到期日 Expiry date (YYYY-MM-DD)"), a, FIELD(passport.expires), Kind::date)}});

    EditorSection nationalID{words("国民身份证 National identity document"),
                             {answerRow(words("持有国民身份证"), a, FIELD(background.hasNationalID))}};
    // The ID document rows show when answered yes or when a number is stored; the other ID fields
    // alone do not keep them shown.
    if (yes(b.hasNationalID) || !p.nationalID.number.empty())
        for (EditorRow row :
             {fieldRow(words("证件号 Number"), a, FIELD(nationalID.number)),
              choiceRow(words("签发国 Country of issue"), a, FIELD(nationalID.country), "natID.country", kind),
              fieldRow(words("签发日 Issue date (YYYY-MM-DD)"), a, FIELD(nationalID.issued), Kind::date),
              fieldRow(words("到期日 Expiry date (YYYY-MM-DD)"), a, FIELD(nationalID.expires), Kind::date)})
            nationalID.rows.push_back(std::move(row));
    out.push_back(std::move(nationalID));

    EditorSection usCard{words("美国 PR 卡 US permanent resident card"),
                         {answerRow(words("持有美国绿卡"), a, FIELD(background.hasUSPRCard))}};
    // As with the ID, only a stored card number keeps these rows shown when the answer is not yes.
    if (yes(b.hasUSPRCard) || !p.usCard.number.empty()) {
        usCard.rows.push_back(fieldRow(words("卡号 Number"), a, FIELD(usCard.number)));
        usCard.rows.push_back(fieldRow(words("到期日 Expiry date (YYYY-MM-DD)"), a, FIELD(usCard.expires), Kind::date));
    }
    out.push_back(std::move(usCard));

    out.push_back({words("邮寄地址 Mailing address"),
                   {fieldRow(words("邮政信箱 P.O. box"), a, FIELD(mailing.poBox)),
                    fieldRow(words("单元 Apt/Unit"), a, FIELD(mailing.apt)),
                    fieldRow(words("门牌号 Street no."), a, FIELD(mailing.streetNo)),
                    fieldRow(words("街道 Street"), a, FIELD(mailing.street)),
                    fieldRow(words("城市 City/Town"), a, FIELD(mailing.city)),
                    choiceRow(words("国家 Country"), a, FIELD(mailing.country), "mailing.country", kind),
                    fieldRow(words("省/州 Province/State"), a, FIELD(mailing.province)),
                    fieldRow(words("邮编 Postal code"), a, FIELD(mailing.postalCode)),
                    fieldRow(words("区 District"), a, FIELD(mailing.district))}});
    EditorSection residential{words("居住地址 Residential address"),
                              {switchRow(words("与邮寄地址相同"), a, FIELD(residentialSameAsMailing))}};
    // The residential address rows show only when it is switched off as the same as the mailing
    // address; unlike the mailing address it has no P.O. box row.
    if (!p.residentialSameAsMailing)
        for (EditorRow row :
             {fieldRow(words("单元 Apt/Unit"), a, FIELD(residential.apt)),
              fieldRow(words("门牌号 Street no."), a, FIELD(residential.streetNo)),
              fieldRow(words("街道 Street"), a, FIELD(residential.street)),
              fieldRow(words("城市 City/Town"), a, FIELD(residential.city)),
              choiceRow(words("国家 Country"), a, FIELD(residential.country), "residential.country", kind),
              fieldRow(words("省/州 Province/State"), a, FIELD(residential.province)),
              fieldRow(words("邮编 Postal code"), a, FIELD(residential.postalCode)),
              fieldRow(words("区 District"), a, FIELD(residential.district))})
            residential.rows.push_back(std::move(row));
    out.push_back(std::move(residential));
    // The main and alternate telephones both include the type row.
    out.push_back({words("电话 Telephone"), phoneRows(
                                                a, [](ClientProfile &r) -> Phone & { return r.phone; }, true, kind)});
    out.push_back({words("备用电话 Alternate telephone"),
                   phoneRows(
                       a, [](ClientProfile &r) -> Phone & { return r.altPhone; }, true, kind)});
    // The fax uses the phone rows without a type, and the email is added to the same section.
    EditorSection contact{words("传真与邮箱 Fax and email"),
                          phoneRows(
                              a, [](ClientProfile &r) -> Phone & { return r.fax; }, false, kind)};
    contact.rows.push_back(fieldRow(words("电子邮箱 Email"), a, FIELD(email)));
    out.push_back(std::move(contact));

    EditorSection schooling{
        words("教育 Education"),
        {answerRow(words("受过中学以上教育 Post-secondary education"), a, FIELD(background.hasEducation))}};
    out.push_back(std::move(schooling));
    // Education is a list gated by its answer; with kSchoolRows at 1 it never offers an add
    // button.
    if (yes(b.hasEducation) || !p.education.empty())
        listSections(
            out, a, &ClientProfile::education, p, words("教育经历"), words("添加教育经历"), kSchoolRows,
            [&a, kind](auto entry, const EducationEntry &) {
                return std::vector<EditorRow>{
                    fieldRow(
                        words("起 From (YYYY-MM)"), a, [entry](ClientProfile & r) -> auto & { return entry(r).from; },
                        Kind::month),
                    fieldRow(
                        words("止 To (YYYY-MM)"), a, [entry](ClientProfile & r) -> auto & { return entry(r).to; },
                        Kind::month),
                    fieldRow(
                        words("专业 Field of study"),
                        a, [entry](ClientProfile & r) -> auto & { return entry(r).field; }),
                    fieldRow(
                        words("学校 School"), a, [entry](ClientProfile & r) -> auto & { return entry(r).school; }),
                    fieldRow(
                        words("城市 City/Town"), a, [entry](ClientProfile & r) -> auto & { return entry(r).city; }),
                    choiceRow(
                        words("国家 Country"), a, [entry](ClientProfile & r) -> auto & { return entry(r).country; },
                        "edu.country", kind),
                    choiceRow(
                        words("省/州 Province/State"),
                        a, [entry](ClientProfile & r) -> auto & { return entry(r).province; }, "edu.province", kind)};
            });

    // Employment has no yes/no gate: its list always shows, at least as one blank section.
    listSections(
        out, a, &ClientProfile::employment, p, words("工作经历 Employment"), words("添加工作经历"), kJobRows,
        [&a, kind](auto entry, const EmploymentEntry &) {
            return std::vector<EditorRow>{
                fieldRow(
                    words("起 From (YYYY-MM)"), a, [entry](ClientProfile & r) -> auto & { return entry(r).from; },
                    Kind::month),
                fieldRow(
                    words("止 To (YYYY-MM，在职留空)"), a, [entry](ClientProfile & r) -> auto & { return entry(r).to; },
                    Kind::month),
                fieldRow(
                    words("职业 Occupation"), a, [entry](ClientProfile & r) -> auto & { return entry(r).occupation; }),
                fieldRow(
                    words("雇主 Employer"), a, [entry](ClientProfile & r) -> auto & { return entry(r).employer; }),
                fieldRow(
                    words("城市 City/Town"), a, [entry](ClientProfile & r) -> auto & { return entry(r).city; }),
                choiceRow(
                    words("国家 Country"), a, [entry](ClientProfile & r) -> auto & { return entry(r).country; },
                    "emp.country", kind),
                choiceRow(
                    words("省/州 Province/State"),
                    a, [entry](ClientProfile & r) -> auto & { return entry(r).province; }, "emp.province", kind)};
        });

    // The declarations, in the forms' order, each with its details when answered yes.
    EditorSection declarations{
        words("背景声明 Background information"),
        {answerRow(words("1A 两年内本人或家人患肺结核或密切接触过肺结核病人"), a,
                   FIELD(background.tuberculosisContact)),
         answerRow(words("1B 有需要社会或医疗服务的身体或精神疾病"), a, FIELD(background.medicalCondition))}};
    // One details row (1C) serves both 1A and 1B and shows if either is yes or if details are
    // stored.
    if (yes(b.tuberculosisContact) || yes(b.medicalCondition) || !b.medicalDetails.empty())
        declarations.rows.push_back(
            fieldRow(words("1C 详情（含家人姓名）"), a, FIELD(background.medicalDetails), Kind::multiline));
    declarations.rows.push_back(
        answerRow(words("2A 曾在加拿大逾期居留、无授权学习或工作"), a, FIELD(background.overstayed)));
    declarations.rows.push_back(
        answerRow(words("2B 曾被拒签、拒绝入境或被要求离开任何国家"), a, FIELD(background.refusedVisa)));
    declarations.rows.push_back(answerRow(words("2C 曾申请进入或留在加拿大"), a, FIELD(background.previouslyApplied)));
    // Likewise, one details row (2D) covers 2A, 2B and 2C.
    if (yes(b.overstayed) || yes(b.refusedVisa) || yes(b.previouslyApplied) || !b.refusalDetails.empty())
        declarations.rows.push_back(fieldRow(words("2D 详情"), a, FIELD(background.refusalDetails), Kind::multiline));
    declarations.rows.push_back(
        answerRow(words("3A 曾在任何国家犯罪、被捕、被起诉或被定罪"), a, FIELD(background.criminal)));
    if (yes(b.criminal) || !b.criminalDetails.empty())
        declarations.rows.push_back(fieldRow(words("3B 详情"), a, FIELD(background.criminalDetails), Kind::multiline));
    declarations.rows.push_back(
        answerRow(words("4A 曾服役于军队、民兵、民防、安全组织或警察"), a, FIELD(background.military)));
    if (yes(b.military) || !b.militaryDetails.empty())
        declarations.rows.push_back(
            fieldRow(words("4B 服役日期与国家"), a, FIELD(background.militaryDetails), Kind::multiline));
    declarations.rows.push_back(
        answerRow(words("5 曾参加或关联主张暴力的政党或组织"), a, FIELD(background.violentOrganisation)));
    // Questions 5 and 6 have no details row.
    declarations.rows.push_back(
        answerRow(words("6 曾目睹或参与虐待囚犯或平民、抢劫或亵渎宗教场所"), a, FIELD(background.illTreatment)));
    out.push_back(std::move(declarations));
    // The sections come out in the order they were pushed.
    return out;
}

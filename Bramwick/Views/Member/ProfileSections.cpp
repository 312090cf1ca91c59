#include "Views/Member/ProfileSections.h"

namespace {

using Kind = EditorRow::Kind;
#define FIELD(expr) [](ClientProfile &record) -> auto & { return record.expr; }

bool married(const ClientProfile &p) { return QString::fromStdString(p.maritalStatus).contains(QLatin1String("married"), Qt::CaseInsensitive); }

} // namespace

std::vector<EditorSection> profileSections(const RecordAccess<ClientProfile> &a) {
    const ClientProfile p = a.get();
    std::vector<EditorSection> out;
    out.push_back({QStringLiteral("档案"), {fieldRow(QStringLiteral("展示名"), a, FIELD(displayName))}});

    EditorSection identity{QStringLiteral("身份"),
                           {fieldRow(QStringLiteral("姓 Family name"), a, FIELD(name.family)),
                            fieldRow(QStringLiteral("名 Given name"), a, FIELD(name.given)),
                            fieldRow(QStringLiteral("曾用姓 Alias family"), a, FIELD(aliasName.family)),
                            fieldRow(QStringLiteral("曾用名 Alias given"), a, FIELD(aliasName.given)),
                            fieldRow(QStringLiteral("UCI"), a, FIELD(uci)),
                            fieldRow(QStringLiteral("性别 (M Male / F Female)"), a, FIELD(sex)),
                            fieldRow(QStringLiteral("出生日期 (YYYY-MM-DD)"), a, FIELD(dob), Kind::date),
                            fieldRow(QStringLiteral("出生城市"), a, FIELD(birthCity)),
                            fieldRow(QStringLiteral("出生国家"), a, FIELD(birthCountry)),
                            fieldRow(QStringLiteral("国籍"), a, FIELD(citizenship)),
                            fieldRow(QStringLiteral("婚姻状况"), a, FIELD(maritalStatus))}};
    if (married(p)) {
        identity.rows.push_back(fieldRow(QStringLiteral("配偶姓 Family name"), a, FIELD(spouseName.family)));
        identity.rows.push_back(fieldRow(QStringLiteral("配偶名 Given name"), a, FIELD(spouseName.given)));
        identity.rows.push_back(fieldRow(QStringLiteral("结婚日期 (YYYY-MM-DD)"), a, FIELD(dateOfMarriage), Kind::date));
    }
    out.push_back(std::move(identity));

    out.push_back({QStringLiteral("语言"),
                   {fieldRow(QStringLiteral("母语"), a, FIELD(nativeLanguage)),
                    fieldRow(QStringLiteral("可沟通语言 (English/French/Both/Neither)"), a, FIELD(ableToCommunicate)),
                    fieldRow(QStringLiteral("服务语言"), a, FIELD(serviceLanguage))}});
    out.push_back({QStringLiteral("护照"),
                   {fieldRow(QStringLiteral("号码"), a, FIELD(passport.number)),
                    fieldRow(QStringLiteral("签发国"), a, FIELD(passport.country)),
                    fieldRow(QStringLiteral("签发日 (YYYY-MM-DD)"), a, FIELD(passport.issued), Kind::date),
                    fieldRow(QStringLiteral("到期日 (YYYY-MM-DD)"), a, FIELD(passport.expires), Kind::date)}});
    out.push_back({QStringLiteral("国民身份证"),
                   {fieldRow(QStringLiteral("证件号"), a, FIELD(nationalID.number)),
                    fieldRow(QStringLiteral("签发国"), a, FIELD(nationalID.country)),
                    fieldRow(QStringLiteral("签发日 (YYYY-MM-DD)"), a, FIELD(nationalID.issued), Kind::date),
                    fieldRow(QStringLiteral("到期日 (YYYY-MM-DD)"), a, FIELD(nationalID.expires), Kind::date)}});
    out.push_back({QStringLiteral("美国 PR 卡"),
                   {fieldRow(QStringLiteral("卡号"), a, FIELD(usCard.number)),
                    fieldRow(QStringLiteral("到期日 (YYYY-MM-DD)"), a, FIELD(usCard.expires), Kind::date)}});
    out.push_back({QStringLiteral("邮寄地址"),
                   {fieldRow(QStringLiteral("邮政信箱 PO Box"), a, FIELD(mailing.poBox)),
                    fieldRow(QStringLiteral("单元 Apt"), a, FIELD(mailing.apt)),
                    fieldRow(QStringLiteral("门牌号 Street no."), a, FIELD(mailing.streetNo)),
                    fieldRow(QStringLiteral("街道 Street"), a, FIELD(mailing.street)),
                    fieldRow(QStringLiteral("城市"), a, FIELD(mailing.city)),
                    fieldRow(QStringLiteral("省/州"), a, FIELD(mailing.province)),
                    fieldRow(QStringLiteral("邮编"), a, FIELD(mailing.postalCode)),
                    fieldRow(QStringLiteral("国家"), a, FIELD(mailing.country))}});
    EditorSection residential{QStringLiteral("居住地址"),
                              {switchRow(QStringLiteral("与邮寄地址相同"), a, FIELD(residentialSameAsMailing))}};
    if (!p.residentialSameAsMailing) {
        for (EditorRow row : {fieldRow(QStringLiteral("单元 Apt"), a, FIELD(residential.apt)),
                              fieldRow(QStringLiteral("门牌号 Street no."), a, FIELD(residential.streetNo)),
                              fieldRow(QStringLiteral("街道 Street"), a, FIELD(residential.street)),
                              fieldRow(QStringLiteral("城市"), a, FIELD(residential.city)),
                              fieldRow(QStringLiteral("省/州"), a, FIELD(residential.province)),
                              fieldRow(QStringLiteral("邮编"), a, FIELD(residential.postalCode)),
                              fieldRow(QStringLiteral("国家"), a, FIELD(residential.country))})
            residential.rows.push_back(std::move(row));
    }
    out.push_back(std::move(residential));
    out.push_back({QStringLiteral("联系"), {fieldRow(QStringLiteral("电子邮箱"), a, FIELD(email))}});
    out.push_back({QStringLiteral("当前居住国 Country of Residence"),
                   {fieldRow(QStringLiteral("国家"), a, FIELD(residence.country)),
                    fieldRow(QStringLiteral("身份 Status"), a, FIELD(residence.status))}});

    // The histories: every entry with its rows; entries are added and removed while editing.
    const size_t jobs = std::max<size_t>(p.employment.size(), 1);
    for (size_t i = 0; i < jobs; ++i) {
        auto entry = [i](ClientProfile &r) -> EmploymentEntry & {
            if (r.employment.size() <= i) r.employment.resize(i + 1);
            return r.employment[i];
        };
        EditorSection s{i == 0 ? QStringLiteral("工作经历") : QStringLiteral("工作经历 %1").arg(i + 1),
                        {fieldRow(QStringLiteral("职业"), a, [entry](ClientProfile &r) -> auto & { return entry(r).occupation; }),
                         fieldRow(QStringLiteral("雇主"), a, [entry](ClientProfile &r) -> auto & { return entry(r).employer; }),
                         fieldRow(QStringLiteral("城市"), a, [entry](ClientProfile &r) -> auto & { return entry(r).city; }),
                         fieldRow(QStringLiteral("国家"), a, [entry](ClientProfile &r) -> auto & { return entry(r).country; }),
                         fieldRow(QStringLiteral("起始 (YYYY-MM)"), a,
                                  [entry](ClientProfile &r) -> auto & { return entry(r).from; }, Kind::month)}};
        if (i < p.employment.size())
            s.remove = [a, i] {
                ClientProfile r = a.get();
                if (i < r.employment.size()) r.employment.erase(r.employment.begin() + long(i));
                a.set(r);
            };
        if (i + 1 == jobs) {
            s.addLabel = QStringLiteral("添加工作经历");
            s.add = [a] {
                ClientProfile r = a.get();
                if (r.employment.empty()) r.employment.emplace_back();
                r.employment.emplace_back();
                a.set(r);
            };
        }
        out.push_back(std::move(s));
    }
    const size_t schools = std::max<size_t>(p.education.size(), 1);
    for (size_t i = 0; i < schools; ++i) {
        auto entry = [i](ClientProfile &r) -> EducationEntry & {
            if (r.education.size() <= i) r.education.resize(i + 1);
            return r.education[i];
        };
        EditorSection s{i == 0 ? QStringLiteral("教育经历") : QStringLiteral("教育经历 %1").arg(i + 1),
                        {fieldRow(QStringLiteral("专业/领域"), a, [entry](ClientProfile &r) -> auto & { return entry(r).field; }),
                         fieldRow(QStringLiteral("学校"), a, [entry](ClientProfile &r) -> auto & { return entry(r).school; }),
                         fieldRow(QStringLiteral("城市"), a, [entry](ClientProfile &r) -> auto & { return entry(r).city; }),
                         fieldRow(QStringLiteral("省/州"), a, [entry](ClientProfile &r) -> auto & { return entry(r).province; }),
                         fieldRow(QStringLiteral("国家"), a, [entry](ClientProfile &r) -> auto & { return entry(r).country; }),
                         fieldRow(QStringLiteral("起始 (YYYY-MM)"), a,
                                  [entry](ClientProfile &r) -> auto & { return entry(r).from; }, Kind::month),
                         fieldRow(QStringLiteral("结束 (YYYY-MM)"), a,
                                  [entry](ClientProfile &r) -> auto & { return entry(r).to; }, Kind::month)}};
        if (i < p.education.size())
            s.remove = [a, i] {
                ClientProfile r = a.get();
                if (i < r.education.size()) r.education.erase(r.education.begin() + long(i));
                a.set(r);
            };
        if (i + 1 == schools) {
            s.addLabel = QStringLiteral("添加教育经历");
            s.add = [a] {
                ClientProfile r = a.get();
                if (r.education.empty()) r.education.emplace_back();
                r.education.emplace_back();
                a.set(r);
            };
        }
        out.push_back(std::move(s));
    }
    return out;
}

/*
 * Builds the application editor's sections from one RecordAccess. Each row's read and write call
 * a.get() and a.set() when they run, on a copy of the access captured in the closure. Which rows
 * exist is decided from app, read once at build time, so a change of kind shows only after the
 * sections are built again. A visit gets visa type, purpose, dates, funds and two contacts. A work
 * application gets the permit section, whose province and city pickers take their codes from the
 * work-location list when one is loaded.
 */
#include "Views/Member/ApplicationSections.h"

#include <QCoreApplication>

namespace {

// A row's or section's words, through the translation of this screen (lupdate: -tr-function-alias
// translate+=words).
QString words(const char *text) { return QCoreApplication::translate("ApplicationSections", text); }

using Kind = EditorRow::Kind;
using Options = std::vector<std::pair<QString, QString>>;
// FIELD(program) becomes a lambda returning a reference to record.program, which fieldRow and
// choiceRow use to reach that one member.
#define FIELD(expr) [](VisaApplication &record) -> auto & { return record.expr; }

// Turns list items into (code, label) options, keeping the list's order.
Options itemsOf(const std::vector<BWWorkLocationLOV::Item> &items) {
    Options out;
    for (const auto &i : items) out.emplace_back(QString::fromStdString(i.code), QString::fromStdString(i.label));
    return out;
}

} // namespace

// The permit type always goes through workPermitCode; without a list, province and city stay as
// stored. The city is looked up under the province already converted to a code, so these two lines
// must stay in this order.
VisaApplication normalisedApplication(VisaApplication a, const std::optional<BWWorkLocationLOV> &lov) {
    a.workPermitType = workPermitCode(a.workPermitType);
    if (lov) {
        a.workProvince = lov->provinceCode(a.workProvince);
        a.workCity = lov->cityCode(a.workCity, a.workProvince);
    }
    return a;
}

std::vector<EditorSection> applicationSections(const RecordAccess<VisaApplication> &a,
                                               const std::optional<BWWorkLocationLOV> &lov) {
    const VisaApplication app = a.get();
    std::vector<EditorSection> out;

    EditorRow kind;
    kind.label = words("申请类型");
    kind.kind = Kind::picker;
    // The picker stores the codes visit and work; any kind other than work reads as visit.
    kind.options = [] { return Options{{"visit", "访问签"}, {"work", "工作许可"}}; };
    kind.read = [a] { return a.get().kind == ApplicationKind::work ? QStringLiteral("work") : QStringLiteral("visit"); };
    kind.write = [a](const QString &code) {
        VisaApplication r = a.get();
        r.kind = code == QLatin1String("work") ? ApplicationKind::work : ApplicationKind::visit;
        return a.set(r);
    };
    EditorSection apply{words("申请"), {kind, fieldRow(words("类别 program（如 C11、TRV）"), a, FIELD(program))}};
    // Visa type is offered only for a visit application.
    if (app.kind == ApplicationKind::visit)
        apply.rows.push_back(choiceRow(words("签证类型 Visa type"), a, FIELD(visaType), "app.visaType", app.kind));
    out.push_back(std::move(apply));
    if (app.kind == ApplicationKind::visit) {
        const auto purposes = recordChoices("app.purpose", ApplicationKind::visit);
        EditorSection visit{
            words("访问详情 Details of visit"),
            {choiceRow(words("访问目的 Purpose of visit"), a, FIELD(purpose), "app.purpose", app.kind)}};
        // The Other row appears when the purpose's choice code is "03", or when an Other text is
        // already stored, so a stored text stays editable after the purpose changes.
        if (choiceCodeForText(purposes, app.purpose) == "03" || !app.purposeOther.empty())
            visit.rows.push_back(fieldRow(words("其他目的说明 Other"), a, FIELD(purposeOther)));
        for (EditorRow row : {fieldRow(words("入境日 From (YYYY-MM-DD)"), a, FIELD(visitFrom), Kind::date),
                              fieldRow(words("离境日 To (YYYY-MM-DD)"), a, FIELD(visitTo), Kind::date),
                              fieldRow(words("可用资金（加元）Funds (CAD)"), a, FIELD(funds))})
            visit.rows.push_back(std::move(row));
        out.push_back(std::move(visit));
        out.push_back({words("加拿大联系人 1 Contact in Canada"),
                       {fieldRow(words("姓名或机构 Name"), a, FIELD(contactName)),
                        fieldRow(words("与申请人关系 Relationship to me"), a, FIELD(contactRelationship)),
                        fieldRow(words("加拿大地址 Address in Canada"), a, FIELD(contactAddress))}});
        out.push_back({words("加拿大联系人 2 Contact in Canada"),
                       {fieldRow(words("姓名或机构 Name"), a, FIELD(contact2Name)),
                        fieldRow(words("与申请人关系 Relationship to me"), a, FIELD(contact2Relationship)),
                        fieldRow(words("加拿大地址 Address in Canada"), a, FIELD(contact2Address))}});
        // A visit application ends here; the rest builds the work-permit section only.
        return out;
    }

    EditorRow permit = fieldRow(words("工签类型"), a, FIELD(workPermitType));
    permit.kind = Kind::picker;
    permit.options = [] {
        Options o;
        for (const auto &t : kWorkPermitTypes) o.emplace_back(QString::fromUtf8(t.code), QString::fromUtf8(t.label));
        return o;
    };
    // Reads the stored type through workPermitCode, so a stored text shows as its code in the
    // picker; the write is fieldRow's own.
    permit.read = [a] { return QString::fromStdString(workPermitCode(a.get().workPermitType)); };

    EditorRow province = fieldRow(words("工作省份"), a, FIELD(workProvince));
    province.kind = Kind::picker;
    // Without a list the picker has no options, and the read falls back to the stored text.
    province.options = [lov] { return lov ? itemsOf(lov->provinces) : Options{}; };
    province.read = [a, lov] {
        const VisaApplication r = a.get();
        return QString::fromStdString(lov ? lov->provinceCode(r.workProvince) : r.workProvince);
    };
    // Picking the province already stored (compared as a code) returns true without writing, so
    // its city stays. Any other province is stored as the picked code, and the city is cleared.
    province.write = [a, lov](const QString &code) {
        VisaApplication r = a.get();
        const std::string stored = lov ? lov->provinceCode(r.workProvince) : r.workProvince;
        if (stored == code.toStdString()) return true;  // the same province keeps its city
        r.workProvince = code.toStdString();
        r.workCity.clear();
        return a.set(r);
    };

    EditorRow city = fieldRow(words("工作城市"), a, FIELD(workCity));
    city.kind = Kind::picker;
    // Options are read when asked for, so the cities follow the province as it is now. There are
    // none when no list is loaded or the province's code has no entry in cities.
    city.options = [a, lov] {
        if (!lov) return Options{};
        const VisaApplication r = a.get();
        auto it = lov->cities.find(lov->provinceCode(r.workProvince));
        return it == lov->cities.end() ? Options{} : itemsOf(it->second);
    };
    city.read = [a, lov] {
        const VisaApplication r = a.get();
        // The city is converted under the province's code, matching the keys that the city options
        // use.
        return QString::fromStdString(lov ? lov->cityCode(r.workCity, lov->provinceCode(r.workProvince)) : r.workCity);
    };

    out.push_back(
        {words("工作许可"),
         {permit, fieldRow(words("雇主名称"), a, FIELD(employerName)),
          fieldRow(words("雇主地址"), a, FIELD(employerAddress)), province, city,
          fieldRow(words("工作地点地址"), a, FIELD(workAddress)), fieldRow(words("职位名称"), a, FIELD(jobTitle)),
          fieldRow(words("职责简述"), a, FIELD(jobDuties), Kind::multiline),
          fieldRow(words("工作起 (YYYY-MM-DD)"), a, FIELD(workFrom), Kind::date),
          fieldRow(words("工作止 (YYYY-MM-DD)"), a, FIELD(workTo), Kind::date),
          fieldRow(words("LMIA / 豁免码"), a, FIELD(lmia))}});
    return out;
}

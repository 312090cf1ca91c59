/*
 * Builds the confirmation sheet for one form. The form is filled into a temporary PDF with the
 * member's records and local answers, and each shown fill row then takes the value the filled PDF
 * holds and the status the form's check gave its path. The schema and a working temporary folder
 * are needed first. Any failure leaves an explanation in problem and no rows.
 */
#include "Forms/ConfirmationSheet.h"

#include <QDate>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "Forms/FillRow.h"
#include "Forms/FillWorkflow.h"
#include "Forms/MemberForms.h"
#include "Forms/SchemaCache.h"

ConfirmationSheet confirmationSheet(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                                    const std::map<std::string, std::string> &local) {
    // The header fields are set before any check, so a sheet that failed still names its form,
    // edition, member and day.
    ConfirmationSheet sheet;
    sheet.formId = form.id;
    sheet.formTitle = form.title;
    sheet.edition = blankFormEdition(form);
    sheet.member = profile.displayName;
    sheet.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const auto specs = SchemaCache::lookup(form.id);
    if (specs.empty()) {
        sheet.problem = "找不到 " + form.id + " 的字段说明（schema）";
        return sheet;
    }
    // The temporary folder and the PDF filled into it are deleted when this function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        sheet.problem = "无法建立临时文件夹：" + scratch.errorString().toStdString();
        return sheet;
    }
    const FilledData filled = fillInto(form, profile, application, local, scratch.filePath(QStringLiteral("sheet.pdf")));
    if (!filled.validation) {
        sheet.problem = filled.errorText;
        return sheet;
    }
    const BWValidation &check = *filled.validation;
    sheet.checkComplete = check.full;
    // Later loops overwrite earlier ones, so missing beats format, and format beats warning. A
    // path that is both warned and missing shows "missing".
    std::map<std::string, std::string> status;
    for (const BWIssue &i : check.warnings) status[i.path] = "warning";
    for (const BWIssue &i : check.formatErr) status[i.path] = "format";
    for (const BWIssue &i : check.missing) status[i.path] = "missing";
    // Only missing and format issues are passed on to decide the shown order. Warnings are not.
    std::set<std::string> issuePaths;
    for (const BWIssue &i : check.missing) issuePaths.insert(i.path);
    for (const BWIssue &i : check.formatErr) issuePaths.insert(i.path);

    std::vector<FillRow> rows = buildFillRows(form, specs, profile, application, local);
    for (size_t i : shownRowOrder(rows, issuePaths)) {
        // The row is copied, so rows keeps its own values while the copy takes the value the
        // filled form holds.
        FillRow row = rows[i];
        // The value the filled form holds, never one it does not.
        auto data = filled.data.find(row.path);
        row.value = data == filled.data.end() ? std::string() : data->second;
        ConfirmationRow out;
        out.section = row.group;
        out.path = row.path;
        out.number = row.number;
        out.headline = row.headline;
        out.english = row.english;
        out.asked = row.asked;
        out.value = shownValue(row);
        // An empty shown value counts as "empty" even for a row that comes from the records.
        out.source = out.value.empty() ? "empty" : row.readonly ? "records" : "own";
        auto s = status.find(row.path);
        out.status = s == status.end() ? "ok" : s->second;
        sheet.rows.push_back(std::move(out));
    }
    return sheet;
}

void to_json(nlohmann::json &j, const ConfirmationRow &row) {
    j = nlohmann::json{{"section", row.section}, {"path", row.path},     {"number", row.number},
                       {"label_zh", row.headline}, {"label_en", row.english}, {"asked", row.asked},
                       {"value", row.value},       {"source", row.source},    {"status", row.status}};
}

// problem is not written, so a consumer of the JSON cannot tell a failed sheet from one with no
// rows.
void to_json(nlohmann::json &j, const ConfirmationSheet &sheet) {
    j = nlohmann::json{{"form", sheet.formId}, {"title", sheet.formTitle}, {"edition", sheet.edition},
                       {"member", sheet.member}, {"date", sheet.date},    {"check_complete", sheet.checkComplete},
                       {"rows", sheet.rows}};
}

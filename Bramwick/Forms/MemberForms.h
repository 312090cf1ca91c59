#pragma once
// The forms one member needs: the default form of the application's kind and the forms added by
// hand, in catalogue order with the default first; what can still be added; and, per form, what a
// consultant needs to decide about it (the latest filled version, its check, the form's edition).
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"

// "IMM1295" for a work application, "IMM5257" otherwise.
std::string primaryFormID(const VisaApplication &application);

// The catalogue entries that are the default form or listed in extraForms; the default first,
// the others in catalogue order. Unknown ids are left out.
std::vector<FormMapping> memberForms(const VisaApplication &application, const std::vector<FormMapping> &catalog);
// The catalogue entries not among the member's forms, in catalogue order.
std::vector<FormMapping> addableForms(const VisaApplication &application, const std::vector<FormMapping> &catalog);

// extraForms with the id appended (once) / with every occurrence removed.
VisaApplication withExtraForm(VisaApplication application, const std::string &formId);
VisaApplication withoutExtraForm(VisaApplication application, const std::string &formId);

// What the last check of a filled version found; written beside the version as
// "<version>.check.json".
struct CheckSummary {
    int missing = 0;
    int formatErrors = 0;
    bool operator==(const CheckSummary &) const = default;
};
QString checkSummaryPath(const QString &filledPdf);
bool saveCheckSummary(const QString &filledPdf, const CheckSummary &summary);
std::optional<CheckSummary> loadCheckSummary(const QString &filledPdf);

struct FilledVersion {
    QString path;
    int version = 0;
    QDateTime modified;
    std::optional<CheckSummary> check;
};
// The highest version "<form id>_<anything>_v<n>.pdf" of the form in the member folder.
std::optional<FilledVersion> latestFilledVersion(const QString &memberFolder, const std::string &formId);
// A file that starts as a PDF and ends with its end-of-file mark (an empty or cut-off version left
// by an older build or a crash is not).
bool looksLikeWholePdf(const QString &path);

// The printed edition of the catalogue form's blank file ("02-2018"), read once per process;
// empty when it cannot be read.
std::string blankFormEdition(const FormMapping &form);

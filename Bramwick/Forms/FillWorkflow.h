#pragma once
// Filling one member's form and checking it, as the fill screen's button does: the blank form
// from the resources, the next versioned output name in the member folder, the data from the
// records and the form's own values, then the engine's fill and its validation of the output.
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FillRow.h"
#include "Forms/FormMapping.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

// "<form id>_<family name, else display name, else applicant>", e.g. "IMM5257_ZHANG".
// Path separators in the name become "_", so the output always stays in the member folder.
std::string outputBaseName(const FormMapping &form, const ClientProfile &profile);

// "<base>_v<n+1>.pdf" in the folder, n the largest whole number among the folder's files named
// "<base>_v<n>.pdf" (0 when none; an unreadable folder counts as empty).
QString nextOutputURL(const QString &memberFolder, const std::string &baseName);
// A hidden temporary name in the member folder for a fill in progress (removed as a stale
// temporary when the fill never finishes).
QString fillTemporaryPath(const QString &memberFolder, const std::string &baseName);
// Gives the whole, checked file at `temporary` the next version's name, without ever replacing
// one: a name another fill (another window, bramwick-cli) takes first moves this one on to the
// next number. The name, or empty when the folder refuses.
QString publishVersion(const QString &temporary, const QString &memberFolder, const std::string &baseName);

// The data the engine fills: fillData, drop-down labels turned into their option values (rows in
// order), the work-location city turned into its code, empty values dropped.
std::map<std::string, std::string> engineFillData(const FormMapping &form, const ClientProfile &profile,
                                                  const VisaApplication &application,
                                                  const std::map<std::string, std::string> &local,
                                                  const std::vector<FillRow> &rows,
                                                  const std::optional<BWWorkLocationLOV> &workLocations);

// {"fields": {path: value}}; "{}" when the data cannot be encoded.
std::string fillDataJSON(const std::map<std::string, std::string> &data);

// The own values worth keeping: entries of editable rows whose value is not empty.
std::map<std::string, std::string> ownValuesToKeep(const std::vector<FillRow> &rows,
                                                    const std::map<std::string, std::string> &local);

// The text questions the blank form ships with a stray "0" (IMM 1295's "Other" details of the
// countries of residence): the form's own checks take such a value for details the applicant
// entered, so a fill that has no value of its own for them writes them empty. Read once per form.
std::vector<std::string> strayBlankValues(const FormMapping &form, const QString &blankPdf,
                                          const std::vector<BWFieldSpec> &specs);

struct FillOutcome {
    QString output;           // the PDF written
    BWValidation validation;  // the check of that PDF
};

struct FillResult {
    std::optional<FillOutcome> outcome;  // set on success
    std::string errorText;               // the message when it failed
};

// The blank form's file in the resources; empty (and why in `problem`) when it is not there.
QString blankFormPath(const FormMapping &form, std::string *problem = nullptr);

struct FilledData {
    std::map<std::string, std::string> data;  // what was filled, by path (empty values left out)
    std::optional<BWValidation> validation;   // the check of the file written; unset on failure
    std::string errorText;
};

// Fills the blank form into `output` (any path) and checks it: no version name, no summary.
FilledData fillInto(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                    const std::map<std::string, std::string> &local, const QString &output);

// Runs the whole fill and check. `local` holds the form's own values (the values file).
// Blocks its thread (the engine calls); touches nothing but the output file.
FillResult fillAndCheck(const FormMapping &form, const ClientProfile &profile, const VisaApplication &application,
                        const QString &memberFolder, const std::map<std::string, std::string> &local);

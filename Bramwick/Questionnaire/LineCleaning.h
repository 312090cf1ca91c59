#pragma once
// Cleaning the text lines of a Microsoft Forms PDF export before its question headings are
// searched: each line is normalised to NFKC (full-width digits and letters, ligatures and CJK
// radicals become their plain forms) and trimmed of spaces and tabs; lines that are empty or that
// the service prints around the answers (title, service host, date header, "Page N of M", the
// respondent block) are dropped. All tests are case-sensitive. The date header is a line that
// starts with a date, a comma and a time of day (or ends after the comma): an answer that starts
// with a date and a comma is the client's text and stays. The respondent block's name, when it
// shows one, is kept aside.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Questionnaire/ExportLine.h"

// The forms service's host name as its export prints it (in the page footer).
inline constexpr const char *kFormsServiceHost = "forms.office.com";

// Removes the white space of Unicode category Zs and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString &text);
std::string trimSpacesAndTabs(const std::string &text);

// The characters of the CJK Radicals Supplement that stand for a unified ideograph replaced by it
// ("⻓" → "长"), as Unicode's EquivalentUnifiedIdeograph table gives them.
QString foldRadicals(const QString &text);

// Supplement radicals folded, then NFKC, then trimmed.
QString normalizedLine(const QString &line);

// Whether a normalised, trimmed line is page furniture (or empty) and is left out.
bool isDroppedLine(const QString &line);

struct CleanedExport {
    std::vector<ExportLine> lines;  // the kept lines, normalised and trimmed, in input order
    // The name under the export's "Respondent" label (without the time to complete beside it);
    // empty when the block is absent or anonymous.
    QString respondent;
};

// The respondent block is the line "Respondent" (with "Time to complete" beside it, or alone)
// and the line below it, unless that is furniture itself.
CleanedExport cleanExport(const std::vector<BWTextLine> &lines);
// Lines given as plain text (UTF-8): no marks, no styles.
CleanedExport cleanExport(const std::vector<std::string> &lines);

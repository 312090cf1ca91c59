#pragma once
// Cleaning the text lines of a Microsoft Forms PDF export before its question headings are
// searched: each line is normalised to NFKC (full-width digits and letters, ligatures and CJK
// radicals become their plain forms) and trimmed of spaces and tabs; lines that are empty or that
// the service prints around the answers (title, service host, date header, "Page N of M", the
// respondent block) are dropped. All tests are case-sensitive. The date header is a line that
// starts with a date, a comma and a time of day (or ends after the comma): an answer that starts
// with a date and a comma is the client's text and stays.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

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

// The kept lines, normalised and trimmed, in input order. Input lines are UTF-8.
QStringList cleanLines(const std::vector<std::string> &lines);

#pragma once
// From a filled form back to applicant data: which supported form a PDF's dumped values belong
// to, which of them feed concept keys and which are the form's own, and the profile and
// application the concept values stand for (the reverse of conceptValues; "const.yes" is never
// read back).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/ConceptValues.h"
#include "Forms/FormMapping.h"
#include "Forms/FormValues.h"
#include "Model/VisaApplication.h"
#include "Model/ClientProfile.h"

// Field path -> value, as dumped from a PDF.
using DumpedValues = std::map<std::string, std::string>;
// A form's field specifications by form id (SchemaCache::lookup, or a stand-in in tests).
using SchemaSource = std::function<std::vector<BWFieldSpec>(const std::string &formId)>;

// Fewer shared paths than this and a dump is no supported form.
constexpr int kMinSharedPaths = 5;

// The form of the catalogue whose schema shares the most paths with the dump (on a tie the
// earlier form), or none when the best shares fewer than kMinSharedPaths.
std::optional<FormMapping> recognizeForm(const DumpedValues &dumped, const std::vector<FormMapping> &catalog,
                                         const SchemaSource &schemaOf);
// The same over formCatalog and SchemaCache.
std::optional<FormMapping> recognizeForm(const DumpedValues &dumped);

// Non-empty dumped values of mapped paths become concept values (when two paths feed one key,
// the value of the path that sorts first wins); those of other schema paths become form values;
// the rest is dropped.
std::pair<ConceptMap, FormValues> splitDumpedValues(const FormMapping &mapping, const DumpedValues &dumped,
                                                    const std::vector<BWFieldSpec> &schema);
// The same with the form's schema from SchemaCache.
std::pair<ConceptMap, FormValues> splitDumpedValues(const FormMapping &mapping, const DumpedValues &dumped);

// A new profile and a new visit application from the concept values found (absent keys give
// empty texts and the default answers).
std::pair<ClientProfile, VisaApplication> recordsFromConcepts(const ConceptMap &concepts);

// True for "Y", "1" and any case of "yes" and "true"; false for any other text; `fallback` when
// the key is absent or empty.
bool yesNoValue(const ConceptMap &concepts, const std::string &key, bool fallback);

// "YYYY-MM-DD" with month and day in two digits (a piece that is not a whole number as 00);
// empty unless all three are given.
std::string joinDate(const std::string &year, const std::string &month, const std::string &day);
// "YYYY-MM" likewise; empty unless both are given.
std::string joinMonth(const std::string &year, const std::string &month);

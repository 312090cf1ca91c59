#pragma once
// The values of a form's own fields (those no mapping entry names), kept per member in
// "<form id>.values.json": one compact JSON object, field path -> text, written atomically.
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"

using FormValues = std::map<std::string, std::string>;

QString formValuesPath(const QString &memberFolder, const std::string &formId);
// The stored values, or why they cannot be read: a file that is there but is no regular file, too
// large or undecodable is kept as it is, and nothing may be written over it (the consultant's own
// answers would be lost). An absent file gives no values and no problem. Keys written by earlier
// versions (the form object's path instead of the data path) are carried to the question's path,
// see migrateFormValues.
struct FormValuesRead {
    FormValues values;
    std::string problem;
};
FormValuesRead readFormValues(const QString &memberFolder, const std::string &formId);
// readFormValues' values alone (none when the file cannot be read): for reading, never before a write.
FormValues loadFormValues(const QString &memberFolder, const std::string &formId);
// Moves each value stored under a path that is no question of the schema to the one question
// whose former name (its form object path without indexes) is that path, unless the question
// already has a value. A path that names no question, or several, keeps its value as it is.
FormValues migrateFormValues(FormValues values, const std::vector<BWFieldSpec> &schema);
// The compact JSON text of the values; none when a text is not UTF-8.
std::optional<std::string> encodeFormValues(const FormValues &values);
// Replaces the file with the values; false when it could not be written.
bool saveFormValues(const QString &memberFolder, const std::string &formId, const FormValues &values);

struct FormValuesMerge {
    FormValues values;    // the stored values with the given ones set
    int taken = 0;        // entries taken (those with a value)
    std::string problem;  // set when the stored values cannot be read (or, merging, written)
};
// The stored values with every given entry whose value is not empty set over them; writes nothing.
FormValuesMerge mergedFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values);
// mergedFormValues, written back when anything was taken.
FormValuesMerge mergeFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values);

#pragma once
// The values of a form's own fields (those no mapping entry names), kept per member in
// "<form id>.values.json": one compact JSON object, field path -> text, written atomically.
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "Engine/BWRecords.h"

using FormValues = std::map<std::string, std::string>;

QString formValuesPath(const QString &memberFolder, const std::string &formId);
// An absent or undecodable file gives an empty map. Keys written by earlier versions (the form
// object's path instead of the data path) are carried to the question's path, see migrateFormValues.
FormValues loadFormValues(const QString &memberFolder, const std::string &formId);
// Moves each value stored under a path that is no question of the schema to the one question
// whose former name (its form object path without indexes) is that path, unless the question
// already has a value. A path that names no question, or several, keeps its value as it is.
FormValues migrateFormValues(FormValues values, const std::vector<BWFieldSpec> &schema);
// Replaces the file with the values; false when it could not be written.
bool saveFormValues(const QString &memberFolder, const std::string &formId, const FormValues &values);
// Sets every given entry whose value is not empty (replacing a stored one) and writes the file
// back; returns the number of entries taken.
int mergeFormValues(const std::string &formId, const QString &memberFolder, const FormValues &values);

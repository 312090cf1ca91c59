#pragma once
// The names a consultant reads for the fields of the archive's record files, by their dotted
// name in the file ("name.family" -> "姓名 · 姓 Family name", "previousMarriage.name.given" ->
// "前段婚姻 · 姓名 · 名 Given name", "background.criminal" -> …).
#include <QString>
#include <string>

// The label of a field of profile.json; the dotted name itself for a field it does not know.
QString profileFieldLabel(const std::string &dottedName);
// The label of a field of application.json; the dotted name itself for a field it does not know.
QString applicationFieldLabel(const std::string &dottedName);

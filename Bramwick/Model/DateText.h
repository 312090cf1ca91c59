#pragma once
// The date texts of the records: a whole date "YYYY-MM-DD" (a day that exists) and a month
// "YYYY-MM", years from 1900.
#include <QString>

bool isWholeDateText(const QString &text);
bool isMonthText(const QString &text);

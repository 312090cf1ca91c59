#pragma once
// The file manager's natural order of names: the user's locale's collation (Chinese names in pinyin
// order under a Chinese locale), case-insensitive, runs of digits compared by their numeric value
// ("Case 2" before "case 10"). Names the collation holds equal are ordered by their characters, so
// different names never tie.
#include <QLocale>
#include <QStringView>

// Negative, zero or positive as a sorts before, with or after b; in the given locale's order.
int naturalCompare(QStringView a, QStringView b, const QLocale &locale);
// The same in the user's locale.
int naturalCompare(QStringView a, QStringView b);
inline bool naturalLess(QStringView a, QStringView b) { return naturalCompare(a, b) < 0; }

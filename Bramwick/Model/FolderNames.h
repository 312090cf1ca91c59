#pragma once
// Folder names made from people's names and programs.
#include <QString>

// Each of / \ : * ? " < > | and every control character becomes "_", and a name that is just "."
// or ".." becomes "_" or "__"; nothing else changes (no trimming, no length limit).
QString safeFolderName(const QString &name);
// `name` trimmed of white space, or "申请人" when nothing is left.
QString personNameOrDefault(const QString &name);
// The base name inside `parent`, or "base 2", "base 3", ... : the first that names no existing item.
QString uniqueFolderPath(const QString &parent, const QString &baseName);
// A text from the archive (a folder name, a path) made safe to print or show: control characters
// and the marks that reverse the reading direction become U+FFFD, so a hostile name cannot move
// the terminal's cursor or disguise itself.
QString safeForDisplay(const QString &text);
// Whether a character is one safeForDisplay replaces.
bool isUnsafeForDisplay(char32_t c);

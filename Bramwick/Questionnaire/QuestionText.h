#pragma once
// A question's words as an export prints them and as a template holds them: the key they are
// compared by, the question of a heading line, and its Chinese and English parts.
#include <QString>
#include <QStringList>
#include <utility>

// The text as compared: supplement radicals folded, NFKC, without white space and the required
// mark "*", in lower case. "1. 姓名（拼音）*" and "1.姓名(拼音)" have one key.
QString questionKey(const QString &text);

// A heading line without its number, full stop and a trailing required mark:
// "3. 婚姻状况*" -> "婚姻状况".
QString headingQuestion(const QString &headingLine);

// Two lines of one wrapped text joined: without a space between Chinese characters, with one
// otherwise.
QString joinWrapped(const QString &first, const QString &second);

// The Chinese and the English part of a printed question: the Chinese part runs from its first
// Chinese character to its last (with a closing bracket or full stop right after it), the English
// part is the rest. A question without Chinese characters is all English.
std::pair<QString, QString> splitLanguages(const QString &question);

// Whether the printed question (its heading's question, then the lines below it in order) begins
// with `question`, compared by key and ending where a word or a run of Chinese ends: "申请原因"
// does not begin "申请原因及计划", "Reason" does not begin "Reasons for…".
bool beginsWithQuestion(const QStringList &printed, const QString &question);

// Whether the lines keep spelling out the question: true while `soFar` followed by `line` (by
// key) is the start of one of the question's forms (Chinese, English, or both in either order).
bool continuesQuestion(const QString &soFar, const QString &line, const QString &questionZH, const QString &questionEN);

/*
 * Checks date texts first against an anchored pattern and then by value: years from 1900, days
 * that exist, and months from 1 to 12.
 */
#include "Model/DateText.h"

#include <QDate>
#include <QRegularExpression>

bool isWholeDateText(const QString &text) {
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = day.match(text);
    // QDate rejects days that do not exist, so "2023-02-29" fails and "2024-02-29" passes.
    return m.hasMatch() && m.captured(1).toInt() >= 1900 &&
           QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

bool isMonthText(const QString &text) {
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = month.match(text);
    return m.hasMatch() && m.captured(1).toInt() >= 1900 && m.captured(2).toInt() >= 1 && m.captured(2).toInt() <= 12;
}

/*
 * Supplies fresh ids and relative dates for the profile records, and tells an empty list entry
 * apart from a filled one.
 */
#include "Model/ClientProfile.h"

#include <QDate>
#include <QUuid>

std::string newUUIDText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string relativeDateText(int days, int years, const std::string &today) {
    QDate date = QDate::fromString(QString::fromStdString(today), u"yyyy-MM-dd");
    if (!date.isValid()) date = QDate::currentDate();
    if (days != 0) {
        QDate moved = date.addDays(days);
        if (moved.isValid()) date = moved;
    }
    // Days move first: from "2024-02-28", days 1 and years 1 give "2024-02-29" and then
    // "2025-02-28", because QDate clamps to the month's last day.
    if (years != 0) {
        QDate moved = date.addYears(years);
        if (moved.isValid()) date = moved;
    }
    return date.toString(u"yyyy-MM-dd").toStdString();
}

std::string relativeDateText(int days, int years) {
    return relativeDateText(days, years, QDate::currentDate().toString(u"yyyy-MM-dd").toStdString());
}

namespace {

template <class Entry> bool saysNothing(const Entry &entry) {
    // A default Entry draws a new UUID, so copying the id over is what lets the comparison ignore
    // it.
    Entry blank;
    blank.id = entry.id;
    return entry == blank;
}

}  // namespace

bool isBlank(const EmploymentEntry &entry) { return saysNothing(entry); }
bool isBlank(const EducationEntry &entry) { return saysNothing(entry); }

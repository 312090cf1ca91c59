#pragma once
// Rows of a record editor bound to one text or switch field of a record, read and stored through
// the record's accessors.
#include <QString>
#include <functional>
#include <string>

#include "Views/Member/RecordEditor.h"

template <class Record>
struct RecordAccess {
    std::function<Record()> get;
    std::function<bool(const Record &)> set;  // false when the record could not be written
};

template <class Record, class Field>
EditorRow fieldRow(const QString &label, const RecordAccess<Record> &access, Field field,
                   EditorRow::Kind kind = EditorRow::Kind::text) {
    EditorRow row;
    row.label = label;
    row.kind = kind;
    row.read = [access, field] {
        Record r = access.get();
        return QString::fromStdString(field(r));
    };
    row.write = [access, field](const QString &text) {
        Record r = access.get();
        field(r) = text.toStdString();
        return access.set(r);
    };
    return row;
}

template <class Record, class Field>
EditorRow switchRow(const QString &label, const RecordAccess<Record> &access, Field field) {
    EditorRow row;
    row.label = label;
    row.kind = EditorRow::Kind::toggle;
    row.read = [access, field] {
        Record r = access.get();
        return field(r) ? QStringLiteral("true") : QStringLiteral("false");
    };
    row.write = [access, field](const QString &text) {
        Record r = access.get();
        field(r) = text == QLatin1String("true");
        return access.set(r);
    };
    return row;
}

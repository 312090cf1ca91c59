#pragma once
// Rows of a record editor bound to one text or switch field of a record, read and stored through
// the record's accessors.
#include <QCoreApplication>
#include <QString>
#include <functional>
#include <string>

#include "Forms/RecordChoices.h"
#include "Model/ClientProfile.h"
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

// A list question over the forms' own choices for `conceptKey`: the code is stored, the label
// shown; a stored text that names a choice shows as that choice.
template <class Record, class Field>
EditorRow choiceRow(const QString &label, const RecordAccess<Record> &access, Field field, const std::string &conceptKey,
                    ApplicationKind kind) {
    EditorRow row = fieldRow(label, access, field);
    row.kind = EditorRow::Kind::picker;
    const std::vector<RecordChoice> choices = recordChoices(conceptKey, kind);
    row.options = [choices] {
        std::vector<std::pair<QString, QString>> out;
        out.reserve(choices.size());
        for (const RecordChoice &c : choices) out.emplace_back(QString::fromStdString(c.code), QString::fromStdString(c.label));
        return out;
    };
    row.read = [access, field, choices] {
        Record r = access.get();
        return QString::fromStdString(choiceCodeForText(choices, field(r)));
    };
    return row;
}

// A yes/no question the applicant answers: not answered, 是 Yes or 否 No.
template <class Record, class Field>
EditorRow answerRow(const QString &label, const RecordAccess<Record> &access, Field field) {
    EditorRow row;
    row.label = label;
    row.kind = EditorRow::Kind::picker;
    row.unsetText = QCoreApplication::translate("RecordRows", "未回答");
    row.options = [] {
        return std::vector<std::pair<QString, QString>>{
            {QStringLiteral("true"), QCoreApplication::translate("RecordRows", "是 Yes")},
            {QStringLiteral("false"), QCoreApplication::translate("RecordRows", "否 No")}};
    };
    row.read = [access, field] {
        Record r = access.get();
        const YesNo &answer = field(r);
        return !answer ? QString() : *answer ? QStringLiteral("true") : QStringLiteral("false");
    };
    row.write = [access, field](const QString &text) {
        Record r = access.get();
        YesNo &answer = field(r);
        if (text.isEmpty()) answer.reset();
        else answer = text == QLatin1String("true");
        return access.set(r);
    };
    return row;
}

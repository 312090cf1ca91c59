#pragma once
// A menu picker over a form's options, bound to one text value. The menu's entries are made
// only when it opens: a form has many drop-downs with hundreds of countries each.
#include <QPushButton>
#include <vector>

#include "EngineClient/BWRecords.h"

class LazyDropdown : public QPushButton {
    Q_OBJECT
public:
    LazyDropdown(std::vector<BWFieldOption> options, QString value, QWidget *parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString &value);
    // The title shown for a value: "— 未选 —", the option's label, or the value itself.
    static QString titleFor(const std::vector<BWFieldOption> &options, const QString &value);

signals:
    void valueChosen(const QString &value);

private:
    void openMenu();

    std::vector<BWFieldOption> options_;
    QString value_;
};

/*
 * The button shows titleFor of the current value. Each click builds a fresh QMenu from options_,
 * and the chosen action's data becomes the new value, which is then emitted. setValue on its own
 * emits nothing, so changes made in code are silent.
 */
#include "Views/Common/LazyDropdown.h"

#include <QCoreApplication>
#include <QMenu>

namespace {
// The text for the empty value, used both on the button and as the menu's first entry, whose data
// is an empty string.
const QString kNone = QCoreApplication::translate("LazyDropdown", "— 未选 —");
}

LazyDropdown::LazyDropdown(std::vector<BWFieldOption> options, QString value, QWidget *parent)
    : QPushButton(parent), options_(std::move(options)) {
    setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px;"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValue(value);
    connect(this, &QPushButton::clicked, this, &LazyDropdown::openMenu);
}

QString LazyDropdown::titleFor(const std::vector<BWFieldOption> &options, const QString &value) {
    // An empty value always shows kNone, even if some option's value is empty.
    if (value.isEmpty()) return kNone;
    const std::string v = value.toStdString();
    for (const BWFieldOption &o : options)
        if (o.value == v) return QString::fromStdString(o.label);
    // A value that matches no option is shown as it is, so an unknown stored value stays visible
    // and is not hidden as unset.
    return value;
}

void LazyDropdown::setValue(const QString &value) {
    value_ = value;
    setText(titleFor(options_, value));
}

void LazyDropdown::openMenu() {
    QMenu menu(this);
    menu.addAction(kNone)->setData(QString());
    for (const BWFieldOption &o : options_)
        menu.addAction(QString::fromStdString(o.label))->setData(QString::fromStdString(o.value));
    // The menu opens at the button's bottom-left corner, and exec blocks until the user chooses or
    // dismisses it. A dismissal returns null and leaves the value unchanged.
    QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    if (!chosen) return;
    setValue(chosen->data().toString());
    // This is emitted after every choice, including re-choosing the current value.
    emit valueChosen(value_);
}

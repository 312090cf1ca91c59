/*
 * Lays out a centred column between a top and a bottom stretch: icon, bold title, wrapped
 * description, button row, then any footers. buttons_ starts as two stretches. Each addButton
 * inserts before the last stretch, so the buttons stay centred and appear in the order they were
 * added. addFooter works the same way on outer_, inserting before its final stretch, so the column
 * stays vertically centred as it grows.
 */
#include "Views/Common/EmptyState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

EmptyState::EmptyState(const QString &symbol, const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(symbol, 48, Icons::secondaryText()));
    icon->setAlignment(Qt::AlignCenter);
    outer->addWidget(icon);
    outer->addSpacing(12);

    auto *t = label(title, Style::title2, Tone::primary, QFont::Bold, this);
    t->setObjectName("emptyStateTitle");
    t->setAlignment(Qt::AlignCenter);
    outer->addWidget(t);
    outer->addSpacing(6);

    auto *d = label(description, Style::body, Tone::secondary, QFont::Normal, this);
    d->setWordWrap(true);
    d->setAlignment(Qt::AlignCenter);
    // The description wraps within 260 to 460 pixels, and the stretches in drow centre it.
    d->setMaximumWidth(460);
    d->setMinimumWidth(260);
    auto *drow = new QHBoxLayout;
    drow->addStretch(1);
    drow->addWidget(d, 0);
    drow->addStretch(1);
    outer->addLayout(drow);
    outer->addSpacing(16);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    buttons_->addStretch(1);
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
    outer->addStretch(1);
    outer_ = outer;
}

void EmptyState::addFooter(QWidget *widget) {
    widget->setMaximumWidth(620);
    // count() - 1 is the bottom stretch. The 20-pixel gap and then the widget both go in before
    // it, so each footer lands below the earlier ones and the stretch stays last.
    outer_->insertSpacing(outer_->count() - 1, 20);
    outer_->insertWidget(outer_->count() - 1, widget, 0, Qt::AlignHCenter);
}

QPushButton *EmptyState::addButton(const QString &text, bool prominent, const QString &objectName) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setMinimumHeight(30);
    if (prominent) {
        // A prominent button is the dialog default, so Enter activates it. It gets the accent
        // background, and its pressed state is the accent made darker by darker(120).
        b->setDefault(true);
        const QColor a = Icons::accent();
        b->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                 " padding: 5px 16px; font-weight: 600; }"
                                 "QPushButton:pressed { background: %2; }")
                             .arg(a.name(), a.darker(120).name()));
    } else {
        b->setStyleSheet("QPushButton { padding: 5px 16px; }");
    }
    // Example: with buttons A and B the row is stretch, A, B, stretch (count 4), so a third button
    // goes in at index 3, just before the final stretch.
    buttons_->insertWidget(buttons_->count() - 1, b);
    return b;
}

/*
 * Creates one checkable QToolButton per label in an exclusive QButtonGroup, using the label's
 * index as the button id. currentIndex reads checkedId, and setCurrentIndex checks a button by its
 * id. currentIndexChanged comes from idClicked, so it fires only on user clicks, never from
 * setCurrentIndex, and also when the segment that is already checked is clicked again.
 */
#include "Views/Common/SegmentedControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include "Views/Common/Icons.h"

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent), labels_(labels), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const QColor a = Icons::accent();
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.25);
    // Builds the border as a CSS rgba string, using the text colour at 25% alpha. For example,
    // black text gives rgba(0,0,0,0.25).
    const QString borderCss = QString("rgba(%1,%2,%3,%4)").arg(border.red()).arg(border.green()).arg(border.blue()).arg(border.alphaF());
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("segment%1").arg(i));
        b->setText(labels[i]);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(28);
        QString radius;
        // Only the outer corners are rounded. A single label gets all four corners rounded.
        if (i == 0) radius += "border-top-left-radius: 6px; border-bottom-left-radius: 6px;";
        if (i == labels.size() - 1) radius += "border-top-right-radius: 6px; border-bottom-right-radius: 6px;";
        // Only the first segment draws a left border, so neighbouring segments share one 1-pixel
        // line. In the style below, the 2-pixel focus border drops the padding by 1 so the text
        // does not shift.
        const QString left = i == 0 ? QString("border-left: 1px solid %1;").arg(borderCss) : QString("border-left: none;");
        // The keyboard's focus: a frame in the accent colour (darker on the chosen segment).
        b->setStyleSheet(QString("QToolButton { border: 1px solid %1; %2 %3 padding: 4px 10px; background: palette(base); }"
                                 "QToolButton:checked { background: %4; color: white; border-color: %4; }"
                                 "QToolButton:focus { border: 2px solid %4; padding: 3px 9px; }"
                                 "QToolButton:checked:focus { border: 2px solid %5; }")
                             .arg(borderCss, left, radius, a.name(), a.darker(170).name()));
        group_->addButton(b, i);
        h->addWidget(b);
    }
    // The first segment starts checked. With no labels there are no buttons, and currentIndex
    // returns -1.
    if (!labels.isEmpty()) group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::currentIndexChanged);
}

int SegmentedControl::currentIndex() const { return group_->checkedId(); }

void SegmentedControl::setCurrentIndex(int index) {
    // An index with no button is ignored.
    if (auto *b = group_->button(index)) b->setChecked(true);
}

/*
 * Returns a new bar with no parent, which the caller owns by placing it in a layout. Setting the
 * palette's Window role to AlternateBase together with autoFillBackground is what paints the
 * alternate background. A trailing widget, when one is given, is put into the bar after the title.
 */
#include "Views/Common/SectionHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "Views/Common/Typography.h"

QWidget *sectionHeader(const QString &title, QWidget *trailing) {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("sectionHeader"));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    bar->setPalette(p);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 5, 16, 5);
    // The title has stretch 1, which pushes the trailing widget to the right edge.
    h->addWidget(Typography::label(title, Typography::Style::subheadline, Typography::Tone::secondary, QFont::Bold), 1);
    if (trailing) h->addWidget(trailing);
    return bar;
}

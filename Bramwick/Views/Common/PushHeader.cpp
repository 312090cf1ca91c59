/*
 * Builds one row: a back button whose click is passed on as back(), an ElidedLabel title with
 * stretch factor 1, and then any trailing widgets. Because the title takes all spare width and
 * elides itself, the trailing widgets keep their size at the right end, however long the title is.
 */
#include "Views/Common/PushHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "Views/Common/ElidedLabel.h"
#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

PushHeader::PushHeader(const QString &title, QWidget *parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 10, 16, 10);
    row_->setSpacing(12);
    auto *backButton = new QToolButton;
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setAutoRaise(true);
    backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backButton->setIcon(Icons::icon(QStringLiteral("chevron.left")));
    backButton->setText(tr("返回"));
    backButton->setToolTip(tr("返回 (Esc, Alt+←)"));
    connect(backButton, &QToolButton::clicked, this, &PushHeader::back);
    row_->addWidget(backButton);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("pushTitle"));
    titleLabel->setFont(Typography::font(Typography::Style::headline, QFont::DemiBold));
    row_->addWidget(titleLabel, 1);
}

// Each widget is appended after the title, so the order of calls is the order on screen from left
// to right.
void PushHeader::addTrailing(QWidget *widget) { row_->addWidget(widget); }

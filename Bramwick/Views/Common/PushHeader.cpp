#include "Views/Common/PushHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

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
    backButton->setText(QStringLiteral("返回"));
    connect(backButton, &QToolButton::clicked, this, &PushHeader::back);
    row_->addWidget(backButton);
    auto *titleLabel = Typography::label(title, Typography::Style::headline, Typography::Tone::primary, QFont::DemiBold);
    titleLabel->setWordWrap(false);
    row_->addWidget(titleLabel);
    row_->addStretch(1);
}

void PushHeader::addTrailing(QWidget *widget) { row_->addWidget(widget); }

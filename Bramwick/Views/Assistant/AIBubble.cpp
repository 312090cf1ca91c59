#include "Views/Assistant/AIBubble.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

AIBubble::AIBubble(const AIMessage &message, QWidget *parent) : QWidget(parent), message_(message) {
    setObjectName("aiBubble");
    const bool user = message.role == AIMessage::Role::user;
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    label_ = label(message.text, Style::callout);
    label_->setObjectName("aiBubbleText");
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A word-wrapped label estimates its height at its narrowest width; a realistic narrowest width
    // keeps the conversation from scrolling when everything fits.
    label_->setMinimumWidth(200);
    QColor bg;
    if (user) {
        bg = Icons::accent();
        bg.setAlphaF(0.18);
    } else {
        // The control background (the colour text fields are drawn on), so a reply stands out from
        // the panel's window background.
        bg = QApplication::palette().color(QPalette::Base);
    }
    label_->setStyleSheet(QString("QLabel#aiBubbleText { background: rgba(%1,%2,%3,%4); border-radius: 10px;"
                                  " padding: 7px 10px; }")
                              .arg(bg.red()).arg(bg.green()).arg(bg.blue()).arg(bg.alphaF()));
    if (user) {
        h->addSpacing(24);
        h->addStretch(1);
        h->addWidget(label_, 100);
    } else {
        h->addWidget(label_, 100);
        h->addStretch(1);
        h->addSpacing(24);
    }
}

QString AIBubble::text() const { return message_.text; }

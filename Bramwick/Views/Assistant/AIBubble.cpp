#include "Views/Assistant/AIBubble.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// A check of the records: the application's own tag and a mark of how serious it is, over the text,
// on the control background with a bar of the mark's colour at the leading edge. A note has the tag
// and no mark.
QWidget *checkBubble(const AIMessage &message, QLabel *text) {
    using Severity = MemberFinding::Severity;
    const bool note = message.role == AIMessage::Role::note;
    const QColor colour = note                                    ? Icons::secondaryText()
                          : message.severity == Severity::problem ? Icons::errorRed()
                          : message.severity == Severity::missing ? Icons::warningOrange()
                                                                  : Icons::successGreen();
    const QString mark = message.severity == Severity::problem ? QCoreApplication::translate("AIBubble", "⚠ 需处理")
                         : message.severity == Severity::missing ? QCoreApplication::translate("AIBubble", "○ 缺资料")
                                                                 : QCoreApplication::translate("AIBubble", "✓ 无问题");
    auto *box = new QWidget;
    box->setObjectName("aiCheck");
    box->setAttribute(Qt::WA_StyledBackground);
    const QColor bg = QApplication::palette().color(QPalette::Base);
    box->setStyleSheet(QString("QWidget#aiCheck { background: rgb(%1,%2,%3); border-radius: 10px;"
                               " border-left: 3px solid rgb(%4,%5,%6); }")
                           .arg(bg.red()).arg(bg.green()).arg(bg.blue())
                           .arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(10, 7, 10, 7);
    v->setSpacing(3);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    auto *tag =
        label(QCoreApplication::translate("AIBubble", "程序检查"), Style::caption2, Tone::secondary, QFont::DemiBold);
    tag->setObjectName("aiCheckTag");
    tag->setToolTip(QCoreApplication::translate("AIBubble", "由本程序按成员资料计算，不是 AI 的回答"));
    head->addWidget(tag);
    auto *severity = label(mark, Style::caption2);
    severity->setObjectName("aiCheckMark");
    QPalette p = severity->palette();
    p.setColor(QPalette::WindowText, colour);
    severity->setPalette(p);
    // Hidden, never shown here: a widget shown before it has a parent opens as a window of its own
    // and takes the keyboard from the main window.
    if (note) severity->hide();
    head->addWidget(severity);
    head->addStretch(1);
    v->addLayout(head);
    v->addWidget(text);
    return box;
}

}  // namespace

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
    if (message.role == AIMessage::Role::check || message.role == AIMessage::Role::note) {
        h->addWidget(checkBubble(message, label_), 100);
        return;
    }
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

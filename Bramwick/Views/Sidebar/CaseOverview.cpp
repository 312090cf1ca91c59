/*
 * Shows one case in the detail area: a header with the folder name and member count, an add-member
 * button, and one clickable row per member. The rows are built from a copy of the CaseItem kept in
 * case_. Each row is a private widget that calls back into a lambda emitting pick() with that
 * member's folder. The add button is wired straight to the addMember() signal. memberSubtitle()
 * formats the second line of each row and is public so other code can format it the same way.
 */
#include "Views/Sidebar/CaseOverview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// One member row: a flat button covering the whole row.
class MemberRowButton : public QWidget {
public:
    // The member folder is also set as the "folder" property, so a row can be found by its folder
    // without reaching into its callback.
    MemberRowButton(const MemberItem &m, std::function<void()> onClick) : onClick_(std::move(onClick)) {
        setObjectName("overviewMemberRow");
        setProperty("folder", m.folder);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);  // Tab reaches it, Enter or Space opens it
        setAttribute(Qt::WA_Hover);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 12, 8);
        h->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap("person.crop.circle.fill", 22, Icons::accent()));
        h->addWidget(icon);
        auto *v = new QVBoxLayout;
        v->setSpacing(1);
        QString name = q(m.profile.displayName);
        // A member without a display name is shown under the last component of its folder path.
        if (name.isEmpty()) name = QFileInfo(m.folder).fileName();
        auto *n = label(name, Style::body);
        n->setObjectName("memberName");
        v->addWidget(n);
        v->addWidget(label(CaseOverview::memberSubtitle(m), Style::caption, Tone::secondary));
        h->addLayout(v, 1);
        auto *chev = new QLabel;
        chev->setPixmap(Icons::pixmap("chevron.right", 12, Icons::tertiaryText()));
        h->addWidget(chev);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Fires only when the release lands inside the row, so pressing and then dragging off the
        // row cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Only the keypad modifier is allowed; with any other modifier (for example Ctrl+Enter)
        // the key goes to the base handler.
        const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
        if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) return onClick_();
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent *e) override {
        // Repaint so the focus frame appears; paintEvent draws it from hasFocus().
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The hover tint is the text colour at 5% opacity. It depends on WA_Hover and on the enter
        // and leave repaints below.
        if (underMouse()) {
            QColor c = palette().color(QPalette::WindowText);
            c.setAlphaF(0.05);
            p.fillRect(rect(), c);
        }
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    // Repaint on enter and leave so the hover tint follows the pointer.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    std::function<void()> onClick_;
};

// The rounded background behind the member list.
class RoundedGroup : public QWidget {
protected:
    // Fills the whole group with the same 5% tint, rounded at 8px; the row widgets paint over it.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, c);
    }
};

} // namespace

QString CaseOverview::memberSubtitle(const MemberItem &m) {
    // Role label, " · ", then kind label. A program that is blank after trimming adds nothing. For
    // example, "  C11 " becomes "（C11）" appended to the end.
    QString s = q(memberRoleLabel(m.role)) + QStringLiteral(" · ") + q(applicationKindLabel(m.application.kind));
    const QString program = q(m.application.program).trimmed();
    // The full-width parentheses go through translation under the "CaseOverview" context, so each
    // locale can supply its own brackets.
    if (!program.isEmpty())
        s += QCoreApplication::translate("CaseOverview", "（") + program +
             QCoreApplication::translate("CaseOverview", "）");
    return s;
}

// Keeps a copy of the case, so the rows are unaffected by later changes to the store's vectors.
CaseOverview::CaseOverview(const CaseItem &caseItem, QWidget *parent) : QScrollArea(parent), case_(caseItem) {
    setObjectName("caseOverview");
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap("folder.fill", 34, Icons::accent()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = label(QFileInfo(case_.folder).fileName(), Style::title2, Tone::primary, QFont::DemiBold);
    name->setObjectName("caseTitle");
    titles->addWidget(name);
    // %n picks the plural form for the member count.
    titles->addWidget(label(tr("%n 位成员", nullptr, int(case_.members.size())), Style::body, Tone::secondary));
    header->addLayout(titles, 1);
    v->addLayout(header);

    auto *section = new QHBoxLayout;
    section->addWidget(label(tr("成员"), Style::headline, Tone::secondary), 1);
    auto *add = new QToolButton;
    add->setObjectName("addMemberButton");
    add->setAutoRaise(true);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setIcon(Icons::tinted("person.badge.plus", Icons::accent()));
    add->setText(tr("添加成员"));
    add->setToolTip(tr("给本案件添加一位成员（配偶 / 子女 / 其他） (Ctrl+Shift+N)"));
    add->setStyleSheet(QString("QToolButton { color: %1; }").arg(Icons::accent().name()));
    // Signal-to-signal connection: this view opens no dialog itself.
    connect(add, &QToolButton::clicked, this, &CaseOverview::addMember);
    section->addWidget(add);
    v->addLayout(section);

    auto *group = new RoundedGroup;
    group->setObjectName("memberList");
    auto *list = new QVBoxLayout(group);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (size_t i = 0; i < case_.members.size(); ++i) {
        // A divider goes between rows, never before the first row.
        if (i > 0) list->addWidget(divider());
        // The folder is copied into the lambda by value, so the callback does not depend on
        // case_.members staying at this index.
        const QString folder = case_.members[i].folder;
        list->addWidget(new MemberRowButton(case_.members[i], [this, folder] { emit pick(folder); }));
    }
    // A case with no members hides the group, so no empty rounded box is drawn.
    if (case_.members.empty()) group->hide();
    v->addWidget(group);
    v->addStretch(1);
    // With widgetResizable set, the page stretches to the scroll area's width.
    setWidget(page);
}

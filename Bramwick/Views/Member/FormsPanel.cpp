/*
 * Lists a member's forms as rows that open with a click or a key. It also offers a menu of further
 * forms to add and helps fetch blank PDF forms the installation lacks. `setApplication` does every
 * rebuild: it stores the application, recreates the rows from `memberForms`, refills the add menu
 * from `addableForms`, and recomputes which blanks are missing. Rows act only through callbacks
 * that `makeRow` gives them, and those callbacks emit the panel's signals, so the owner decides
 * what opening, adding, removing or a confirmation sheet means. Taking blanks from a folder or
 * downloading them reports in a separate status line, then rebuilds so the missing-blank notice
 * matches the files now present.
 */
#include "Views/Member/FormsPanel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include "Forms/BlankForms.h"
#include "Forms/FormCatalog.h"
#include "Forms/MemberForms.h"
#include "Model/AppResources.h"
#include "Views/Common/Icons.h"
#include "Views/Common/LayoutClearing.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// Binds translation to the "FormsPanel" context, so `FormRow` and `formRowDetail` in this file
// share the panel's translations.
QString tr(const char *text) { return QCoreApplication::translate("FormsPanel", text); }

// One form: a row that opens with a click, Enter or Space; a hand-added one has a context menu
// (right click, the menu key) to remove it.
class FormRow : public QWidget {
public:
    // Any callback may be empty. `makeRow` leaves `remove` empty for the primary form, and that
    // emptiness alone decides whether the context menu offers removal. `panel` is accepted but not
    // used.
    FormRow(const FormMapping &form, bool primary, const QString &detail, FormsPanel *panel,
            std::function<void()> open, std::function<void()> remove, std::function<void()> sheet)
        : open_(std::move(open)), remove_(std::move(remove)), sheet_(std::move(sheet)) {
        // The per-form object name is also the style sheet selector below. Selecting by `#name`
        // limits the highlight to this row and keeps it off the labels and buttons inside it.
        setObjectName(QStringLiteral("formRow-") + QString::fromStdString(form.id));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_StyledBackground, true);
        const QColor accent = Icons::accent();
        // Only the primary row gets the accent tint: an accent fill at alpha 26 and a border at
        // alpha 89, on the 0–255 scale.
        if (primary)
            setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,26); border: 1px solid rgba(%2,%3,%4,89);"
                                         " border-radius: 10px; }")
                              .arg(objectName())
                              .arg(accent.red())
                              .arg(accent.green())
                              .arg(accent.blue()));
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("doc.text"), 20, primary ? accent : Icons::secondaryText()));
        h->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *title = label(QString::fromStdString(form.title), Style::body, Tone::primary,
                            primary ? QFont::DemiBold : QFont::Medium);
        title->setObjectName(QStringLiteral("formTitle"));
        title->setWordWrap(true);
        text->addWidget(title);
        auto *sub = label(detail, Style::caption, Tone::secondary);
        sub->setObjectName(QStringLiteral("formDetail"));
        text->addWidget(sub);
        h->addLayout(text, 1);
        // The answers for the client to check and sign before the form goes in.
        auto *sheetButton = new QToolButton;
        sheetButton->setObjectName(QStringLiteral("confirmationSheet"));
        sheetButton->setText(tr("生成确认单…"));
        sheetButton->setToolTip(tr("把这张表的全部答案做成一份中英文确认单（PDF），请客户核对签字"));
        sheetButton->setAutoRaise(true);
        // The arrow cursor overrides the row's pointing hand, marking the button as a target
        // separate from opening the form.
        sheetButton->setCursor(Qt::ArrowCursor);
        QObject::connect(sheetButton, &QToolButton::clicked, this, [this] {
            if (sheet_) sheet_();
        });
        h->addWidget(sheetButton, 0, Qt::AlignVCenter);
        auto *chevron = new QLabel;
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron.right"), 14, primary ? accent : Icons::tertiaryText()));
        h->addWidget(chevron);
        setToolTip(primary ? tr("按申请类型的默认表") : tr("手动添加的表（右键可移除）"));
        Q_UNUSED(panel);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // A key is "plain" when no modifier other than the keypad one is held. Enter on the
        // numeric keypad therefore opens the form, but Shift+Return leaves a non-keypad bit set
        // and goes on to `QWidget`.
        const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
        if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
            if (open_) open_();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // The style's focus frame is drawn around the whole row only while the row has focus. The
    // focus handlers below call `update()` so the frame appears and disappears at once.
    void paintEvent(QPaintEvent *e) override {
        QWidget::paintEvent(e);
        if (!hasFocus()) return;
        QPainter p(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    void focusInEvent(QFocusEvent *e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    // The form opens only when the left button is released inside the row, so a press dragged off
    // the row opens nothing.
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && open_) open_();
    }
    void contextMenuEvent(QContextMenuEvent *e) override {
        QMenu menu(this);
        QAction *sheet = menu.addAction(tr("生成确认单…"));
        sheet->setObjectName(QStringLiteral("confirmationSheetAction"));
        QAction *remove = nullptr;
        if (remove_) {
            remove = menu.addAction(tr("从本成员移除该表"));
            remove->setObjectName(QStringLiteral("removeForm"));
        }
        // A mouse-opened menu appears at the cursor. One opened from the keyboard is anchored 24
        // px in from the left edge and halfway down the row.
        const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(QPoint(24, height() / 2));
        QAction *chosen = menu.exec(at);
        // Both tests need `chosen` to be non-null. A cancelled menu returns null, and `remove` is
        // null when no removal was offered, so without that test a cancelled menu would call the
        // empty `remove_`.
        if (chosen && chosen == sheet && sheet_) sheet_();
        if (chosen && chosen == remove) remove_();
    }

private:
    std::function<void()> open_, remove_, sheet_;
};

} // namespace

// Joins the parts with " · ". Either the latest filled version, its date and an optional check
// summary, or "not yet filled"; then the form's edition whenever it is non-empty.
QString formRowDetail(const QString &memberFolder, const FormMapping &form) {
    QStringList parts;
    if (const auto latest = latestFilledVersion(memberFolder, form.id)) {
        parts << tr("最新 v%1").arg(latest->version)
              << latest->modified.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // The check is optional, so a version that was never checked shows only its number and
        // date.
        if (latest->check) {
            // Problems are the missing count plus the format-error count, which gives three
            // wordings. For example, 0 + 0 reads as passed; 5 missing with 0 format errors reads
            // "缺 5 项"; 5 missing with 2 format errors names both counts.
            const int problems = latest->check->missing + latest->check->formatErrors;
            parts << (problems == 0 ? tr("校验通过")
                                    : latest->check->formatErrors == 0
                                          ? tr("缺 %1 项").arg(latest->check->missing)
                                          : tr("缺 %1 项、格式错 %2 项")
                                                .arg(latest->check->missing)
                                                .arg(latest->check->formatErrors));
        }
    } else {
        parts << tr("尚未填写");
    }
    const std::string edition = blankFormEdition(form);
    if (!edition.empty()) parts << tr("版本 ") + QString::fromStdString(edition);
    return parts.join(QStringLiteral(" · "));
}

// Builds the fixed parts once and fills the rows last through `setApplication`. That call needs
// `rows_`, `addButton_`, `blankNotice_` and `blankText_` to exist already.
FormsPanel::FormsPanel(const VisaApplication &application, const QString &memberFolder, QWidget *parent)
    : QWidget(parent), folder_(memberFolder) {
    setObjectName(QStringLiteral("formsPanel"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(label(tr("表单"), Style::headline));
    header->addStretch(1);
    addButton_ = new QToolButton;
    addButton_->setObjectName(QStringLiteral("addFormMenu"));
    addButton_->setAutoRaise(true);
    addButton_->setText(tr("添加表单"));
    addButton_->setIcon(Icons::tinted(QStringLiteral("plus"), Icons::accent()));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton_->setPopupMode(QToolButton::InstantPopup);
    addButton_->setToolTip(tr("除按申请类型的默认表外，给本成员手动加一张已支持的表"));
    // The button owns this menu. Each rebuild clears and refills the same menu instead of
    // replacing it.
    addButton_->setMenu(new QMenu(addButton_));
    header->addWidget(addButton_);
    v->addLayout(header);
    v->addWidget(label(tr("外部数据准备好，点开表单即可一键灌入 PDF。"), Style::caption, Tone::secondary));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    v->addLayout(rows_);

    // When this installation has no blank form of a member's form: fetch it or take it from a folder.
    blankNotice_ = new QWidget;
    blankNotice_->setObjectName(QStringLiteral("blankNotice"));
    auto *nh = new QHBoxLayout(blankNotice_);
    nh->setContentsMargins(0, 0, 0, 0);
    blankText_ = label(QString(), Style::caption, Tone::secondary);
    blankText_->setWordWrap(true);
    nh->addWidget(blankText_, 1);
    auto *download = new QToolButton;
    download->setObjectName(QStringLiteral("downloadBlank"));
    download->setText(tr("从官网下载"));
    connect(download, &QToolButton::clicked, this, &FormsPanel::downloadMissingBlanks);
    nh->addWidget(download);
    auto *choose = new QToolButton;
    choose->setObjectName(QStringLiteral("chooseBlankFolder"));
    choose->setText(tr("从文件夹选取…"));
    connect(choose, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("选择存有空白表 imm5257e.pdf / imm1295e.pdf 的文件夹（文件名大小写不限）"));
        // An empty path means the folder dialog was cancelled, so nothing is taken.
        if (!folder.isEmpty()) takeBlanksFrom(folder);
    });
    nh->addWidget(choose);
    v->addWidget(blankNotice_);
    blankStatus_ = label(QString(), Style::caption);
    blankStatus_->setObjectName(QStringLiteral("blankStatus"));
    blankStatus_->setWordWrap(true);
    blankStatus_->hide();
    v->addWidget(blankStatus_);
    v->addStretch(1);
    setApplication(application);
}

// The status is a warning when nothing was taken or anything was refused, so 2 taken with 1
// refused still shows as a warning. The rebuild then uses the stored application, so forms whose
// blanks arrived leave the notice.
void FormsPanel::takeBlanksFrom(const QString &folder) {
    const BlankFormsTaken result = takeBlankFormsFrom(folder);
    setBlankStatus(describeBlankFormsTaken(result, folder), result.taken.empty() || !result.refused.isEmpty());
    setApplication(application_);
}

QString FormsPanel::blankStatus() const { return blankStatus_->text(); }

void FormsPanel::setBlankStatus(const QString &text, bool warning) {
    blankStatus_->setText(text);
    QPalette p = blankStatus_->palette();
    p.setColor(QPalette::WindowText, warning ? Icons::errorRed() : Icons::secondaryText());
    blankStatus_->setPalette(p);
    // Empty text hides the line, so `blankStatus()` returns an empty string until something has
    // been taken or downloaded.
    blankStatus_->setVisible(!text.isEmpty());
}

void FormsPanel::downloadMissingBlanks() {
    // Starts one download for each member form whose blank file is not found under "forms/". Each
    // download's result is appended to `downloadNotes_`, and the status is rewritten with every
    // note so far, one per line. Any failure turns the whole status into a warning, even if other
    // downloads succeeded; only a success rebuilds the list. Each download is a child of the panel
    // and is deleted later in whichever handler runs.
    downloadNotes_.clear();
    for (const FormMapping &form : memberForms(application_, formCatalog())) {
        // The file name is the last path component of `form.blank` with ".pdf" appended.
        const QString file = QFileInfo(QString::fromStdString(form.blank)).fileName() + QStringLiteral(".pdf");
        if (!resourcePath(QStringLiteral("forms/") + file).isEmpty()) continue;
        auto *download = new BlankFormDownload(officialBlankFormURL(file), file, this);
        // The "downloading" line is overwritten for each download started, so with several missing
        // blanks only the last name shows until the first one finishes.
        setBlankStatus(tr("正在下载 %1 …").arg(file), false);
        connect(download, &BlankFormDownload::finished, this, [this, download, file] {
            download->deleteLater();
            downloadNotes_ << tr("已下载 %1。").arg(file);
            setBlankStatus(downloadNotes_.join(u'\n'), false);
            setApplication(application_);
        });
        connect(download, &BlankFormDownload::failed, this, [this, download](const QString &message) {
            download->deleteLater();
            downloadNotes_ << message;
            setBlankStatus(downloadNotes_.join(u'\n'), true);
        });
        download->start();
    }
}

// Rebuilds everything from this application, since the panel keeps nothing else of it.
void FormsPanel::setApplication(const VisaApplication &application) {
    application_ = application;
    clearLayout(rows_);
    const auto &catalog = formCatalog();
    const std::string primary = primaryFormID(application);
    // Rows made anew come in the tab order where they stand: after the add button, before the
    // blank forms' buttons.
    QWidget *previous = addButton_;
    for (const FormMapping &form : memberForms(application, catalog)) {
        QWidget *row = makeRow(form, form.id == primary);
        rows_->addWidget(row);
        QWidget::setTabOrder(previous, row);
        previous = row;
        if (auto *sheet = row->findChild<QToolButton *>(QStringLiteral("confirmationSheet"))) {
            QWidget::setTabOrder(row, sheet);
            previous = sheet;
        }
    }
    const auto addable = addableForms(application, catalog);
    QMenu *menu = addButton_->menu();
    menu->clear();
    for (const FormMapping &form : addable) {
        // The id is copied into the lambda, so each action keeps its own form after the loop's
        // variable changes.
        const std::string id = form.id;
        menu->addAction(QString::fromStdString(form.title), this, [this, id] { emit addForm(id); });
    }
    // The add button is hidden when no further form can be added.
    addButton_->setVisible(!addable.empty());

    QStringList missing;
    // This check uses `form.blank` plus ".pdf` as the resource name. The notice lists the missing
    // forms by id, joined with the translated list separator.
    for (const FormMapping &form : memberForms(application, catalog))
        if (resourcePath(QString::fromStdString(form.blank) + QStringLiteral(".pdf")).isEmpty())
            missing << QString::fromStdString(form.id);
    blankNotice_->setVisible(!missing.isEmpty());
    if (!missing.isEmpty())
        blankText_->setText(tr("本机还没有空白表 %1：从加拿大移民局官网下载，或从已有的文件夹选取。")
                                .arg(missing.join(QCoreApplication::translate("FormsPanel", "、"))));
}

// Primary rows get no remove callback, which keeps removal out of their context menu. The open and
// confirmation-sheet callbacks capture `form` by value, so they outlive this call.
QWidget *FormsPanel::makeRow(const FormMapping &form, bool primary) {
    std::function<void()> remove;
    if (!primary) {
        const std::string id = form.id;
        remove = [this, id] { emit removeForm(id); };
    }
    return new FormRow(form, primary, formRowDetail(folder_, form), this, [this, form] { emit openForm(form); },
                       std::move(remove), [this, form] { emit confirmationSheet(form); });
}

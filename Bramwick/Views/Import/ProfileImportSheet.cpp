/*
 * Runs the import sheet: three checkable source rows with the PDF source chosen first, a
 * chosen-file line, an error line, and 导入, which runs the chosen source. Every source ends in
 * deliver(), which emits imported and then reads refused_. A receiver sets refused_ by calling
 * refuse() during that emit, and only a delivery nobody refused closes the sheet. The JSON source
 * opens a nested modal sheet whose Import button calls back into importJson on this sheet. Its
 * text is kept in jsonText_ between openings.
 */
#include "Views/Import/ProfileImportSheet.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Import/ImportPrompt.h"
#include "Import/PDFImport.h"
#include "Model/SampleData.h"
#include "Views/Common/DroppedFiles.h"
#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// Takes the palette by value and returns it with the window text in the error red, for the error
// lines of both sheets.
QPalette redText(QPalette p) {
    p.setColor(QPalette::WindowText, Icons::errorRed());
    return p;
}

// The sheet for JSON prepared with ChatGPT.
class JsonImportSheet : public QDialog {
public:
    // The owner is the QDialog parent, so the owner's findChild finds this sheet while it exists;
    // text is what was pasted or kept last time.
    JsonImportSheet(ProfileImportSheet *owner, const QString &text) : QDialog(owner) {
        setObjectName(QStringLiteral("jsonImportSheet"));
        setWindowTitle(tr("从 ChatGPT 整理的 JSON 导入"));
        setMinimumSize(560, 460);
        auto *v = new QVBoxLayout(this);
        v->addWidget(label(tr("从 ChatGPT 整理的 JSON 导入"), Style::headline));
        v->addWidget(label(tr("① 复制提示词 → 到 ChatGPT 粘上「提示词 + 客户原始资料」，让它吐 JSON。\n② 把 ChatGPT 给的 JSON 粘到下面 → 导入。"),
                           Style::callout, Tone::secondary));
        auto *warning = label(tr("注意：把客户资料粘进 ChatGPT 意味着数据会离开本机，请按需使用。"), Style::caption);
        QPalette p = warning->palette();
        p.setColor(QPalette::WindowText, Icons::warningOrange());
        warning->setPalette(p);
        v->addWidget(warning);
        auto *row = new QHBoxLayout;
        auto *copy = new QPushButton(tr("① 复制提示词"));
        copy->setObjectName(QStringLiteral("copyPrompt"));
        // Copies importPrompt() as UTF-8 and relabels the button, which keeps its new text for as
        // long as this dialog lives.
        connect(copy, &QPushButton::clicked, this, [copy] {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(importPrompt().data(), qsizetype(importPrompt().size())));
            copy->setText(tr("已复制 ✓"));
        });
        row->addWidget(copy);
        auto *fromFile = new QPushButton(tr("从文件读取…"));
        connect(fromFile, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(this, tr("选 ChatGPT 给的 JSON 文件"), QString(),
                                                              QStringLiteral("JSON (*.json *.txt)"));
            QFile f(file);
            // Cancelling the file dialog, or a file that cannot be opened, leaves the text
            // untouched; at most 4 << 20 bytes (4 MiB) are read.
            if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) edit_->setPlainText(QString::fromUtf8(f.read(4 << 20)));
        });
        row->addWidget(fromFile);
        row->addStretch(1);
        v->addLayout(row);
        edit_ = new QPlainTextEdit(text);
        edit_->setObjectName(QStringLiteral("jsonText"));
        edit_->setTabChangesFocus(true);
        edit_->setFocus(Qt::OtherFocusReason);
        v->addWidget(edit_, 1);
        error_ = label(QString(), Style::caption);
        error_->setObjectName(QStringLiteral("jsonError"));
        error_->setPalette(redText(error_->palette()));
        error_->setWordWrap(true);
        error_->hide();
        v->addWidget(error_);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(tr("取消"));
        auto *go = new QPushButton(tr("② 导入"));
        go->setObjectName(QStringLiteral("importJson"));
        go->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(go);
        v->addLayout(buttons);
        // Import is enabled only while the text holds more than whitespace; update runs once here
        // so the initial text sets the state.
        auto update = [this, go] { go->setEnabled(!edit_->toPlainText().trimmed().isEmpty()); };
        connect(edit_, &QPlainTextEdit::textChanged, this, update);
        update();
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The dialog closes only when the owner's importJson returns true; a parse error or a
        // refusal leaves it open with its text and the message.
        connect(go, &QPushButton::clicked, this, [this, owner] {
            if (owner->importJson(edit_->toPlainText())) accept();
        });
    }
    QString text() const { return edit_->toPlainText(); }
    void showError(const QString &text) {
        error_->setText(text);
        error_->show();
    }

private:
    QPlainTextEdit *edit_;
    QLabel *error_;
};


} // namespace

// Builds the source rows, labels and buttons, then chooses the PDF source, which also checks that
// row and gives it focus.
ProfileImportSheet::ProfileImportSheet(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("profileImportSheet"));
    setWindowTitle(tr("补全成员资料"));
    setMinimumSize(520, 460);
    setAcceptDrops(true);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(12);
    auto *intro = label(tr("选择一个来源把资料带入这位成员。导入的字段会覆盖同名项，留空的项保留你已填的内容。"), Style::callout);
    intro->setWordWrap(true);
    v->addWidget(intro);
    v->addWidget(label(tr("选择来源"), Style::subheadline, Tone::secondary, QFont::Bold));
    struct Row {
        Source source;
        const char *title, *subtitle;
    } rows[] = {
        {Source::demo, QT_TR_NOOP("默认演示数据"), QT_TR_NOOP("用内置示例客户填充字段")},
        {Source::pdf, QT_TR_NOOP("导入已填写 PDF"), QT_TR_NOOP("自动识别 IMM 表，通用资料回填档案、表专属字段进该表（也可把 PDF 拖到这里）")},
        {Source::json, QT_TR_NOOP("从 ChatGPT JSON 导入"), QT_TR_NOOP("粘贴 ChatGPT 整理好的 JSON")},
    };
    // Rows are added in enum order (demo 0, pdf 1, json 2) because setSource indexes sourceRows_
    // by the enum's number; the same number names each button source0 to source2.
    for (const Row &r : rows) {
        auto *b = new QPushButton(tr(r.title) + QStringLiteral("\n") + tr(r.subtitle));
        b->setObjectName(QStringLiteral("source%1").arg(int(r.source)));
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
        const Source s = r.source;
        connect(b, &QPushButton::clicked, this, [this, s] { setSource(s); });
        sourceRows_ << b;
        v->addWidget(b);
    }
    chosenPdf_ = label(QString(), Style::callout, Tone::secondary);
    chosenPdf_->setObjectName(QStringLiteral("chosenPdf"));
    chosenPdf_->setWordWrap(true);
    chosenPdf_->hide();
    v->addWidget(chosenPdf_);
    error_ = label(QString(), Style::callout);
    error_->setObjectName(QStringLiteral("importError"));
    error_->setPalette(redText(error_->palette()));
    error_->setWordWrap(true);
    error_->hide();
    v->addWidget(error_);
    v->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("取消"));
    auto *go = new QPushButton(tr("导入"));
    go->setObjectName(QStringLiteral("runImport"));
    go->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    v->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QPushButton::clicked, this, [this] { runImport(); });
    setSource(Source::pdf);
}

// Checks only the row at the source's index, so the checkable buttons act as a single choice, and
// moves focus to that row.
void ProfileImportSheet::setSource(Source source) {
    source_ = source;
    for (int i = 0; i < sourceRows_.size(); ++i) sourceRows_[i]->setChecked(i == int(source));
    sourceRows_[int(source)]->setFocus(Qt::OtherFocusReason);
}

// An empty path hides the chosen-file line again; in every case the PDF source becomes the chosen
// one.
void ProfileImportSheet::setPdfFile(const QString &path) {
    pdfFile_ = path;
    chosenPdf_->setText(tr("要导入的文件：%1").arg(QFileInfo(path).fileName()));
    chosenPdf_->setToolTip(QDir::toNativeSeparators(path));
    chosenPdf_->setVisible(!path.isEmpty());
    setSource(Source::pdf);
}

// Returns empty while the error line is hidden, so a message left over from an earlier hidden
// error does not count.
QString ProfileImportSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void ProfileImportSheet::fail(const QString &text) {
    error_->setText(text);
    error_->show();
}

// Clears the last error, then runs the source. The sample records are delivered directly, JSON
// opens its own sheet, and the PDF is taken from the argument, else from setPdfFile, else from a
// file dialog.
void ProfileImportSheet::runImport(const QString &pdfPathIn) {
    error_->hide();
    switch (source_) {
    case Source::demo:
        if (deliver(ImportDelivery{ImportedRecords{demoProfile(), demoApplication()}, {}, {}})) accept();
        return;
    case Source::json:
        openJsonSheet();
        return;
    case Source::pdf: {
        QString pdf = pdfPathIn.isEmpty() ? pdfFile_ : pdfPathIn;
        if (pdf.isEmpty())
            pdf = QFileDialog::getOpenFileName(this, tr("选一张已填的 IMM 5257 / IMM 1295（半填、填好都行）"), QString(),
                                               QStringLiteral("PDF (*.pdf)"));
        // Cancelling the file dialog ends the import here with no message.
        if (pdf.isEmpty()) return;
        const FilledFormRead read = readFilledForm(QFileInfo(pdf).absoluteFilePath().toStdString());
        // A form that cannot be read shows the reader's error text, and the sheet stays open.
        if (!read.reading) return fail(QString::fromStdString(read.errorText));
        // Only a filled form fills in formId and formValues; the demo and JSON deliveries leave
        // both empty.
        if (deliver(ImportDelivery{read.reading->records, read.reading->form.id, read.reading->formValues})) accept();
        return;
    }
    }
}

// The nested sheet runs modally; whatever text it holds when it closes, imported or cancelled, is
// kept for the next opening.
void ProfileImportSheet::openJsonSheet() {
    JsonImportSheet sheet(this, jsonText_);
    sheet.exec();
    jsonText_ = sheet.text();
}

// Keeps the text before parsing, so a failed import reopens with it. A parse error appears in the
// JSON sheet if that child exists, else in this sheet's error line. On success this sheet is
// accepted, and the caller accepts the JSON sheet.
bool ProfileImportSheet::importJson(const QString &text) {
    jsonText_ = text;
    const JSONImportResult result = importJSONText(text.toStdString());
    if (!result.records) {
        if (auto *sheet = findChild<JsonImportSheet *>()) sheet->showError(QString::fromStdString(result.errorText));
        else fail(QString::fromStdString(result.errorText));
        return false;
    }
    if (!deliver(ImportDelivery{*result.records, {}, {}})) return false;
    accept();
    return true;
}

// Works only if receivers run inside the emit, as direct connections do: refused_ is cleared, any
// refuse() they call sets it, and the result is read after the emit returns.
bool ProfileImportSheet::deliver(const ImportDelivery &delivery) {
    refused_ = false;
    emit imported(delivery);
    return !refused_;
}

// Shows the reason in the JSON sheet while it is visible, and in every case in this sheet's error
// line.
void ProfileImportSheet::refuse(const QString &reason) {
    refused_ = true;
    if (auto *sheet = findChild<JsonImportSheet *>(); sheet && sheet->isVisible()) sheet->showError(reason);
    fail(reason);
}

// Accepts a drag only when droppedPdf finds a PDF in its data, so any other drop is refused before
// it lands.
void ProfileImportSheet::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedPdf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A dropped PDF switches to the PDF source and is imported at once, without asking for a file.
void ProfileImportSheet::dropEvent(QDropEvent *event) {
    const QString pdf = droppedPdf(event->mimeData());
    if (pdf.isEmpty()) return;
    event->acceptProposedAction();
    setSource(Source::pdf);
    runImport(pdf);
}

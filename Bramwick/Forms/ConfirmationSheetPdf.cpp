/*
 * Builds a bilingual confirmation sheet as HTML and prints it to an A4 PDF. confirmationHtml
 * writes a header, then one table for each run of rows that share a section, then a signature
 * block. writeConfirmationPdf lays that HTML out in a QTextDocument sized to the writer's
 * printable area and paints it page by page into a memory buffer. Only after that are the bytes
 * handed to writeFileAtomically, so a print that fails leaves the target path as it was. The
 * result is an empty string on success, otherwise a message naming the path.
 */
#include "Forms/ConfirmationSheetPdf.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include "Model/AtomicWrite.h"

namespace {

// Every record text passes through here before it enters the markup, so a "<" or "&" in an answer
// prints as itself instead of breaking the HTML.
QString esc(const std::string &s) { return QString::fromStdString(s).toHtmlEscaped(); }

// Any other status, including an empty one, gives an empty string, and the caller then adds no
// note under the answer.
QString statusText(const ConfirmationRow &row) {
    if (row.status == "missing") return QStringLiteral("必填未填 Required");
    if (row.status == "format") return QStringLiteral("格式有误 Check format");
    if (row.status == "warning") return QStringLiteral("请核对 Please check");
    return {};
}

}  // namespace

QString confirmationHtml(const ConfirmationSheet &sheet) {
    QString html;
    html += QStringLiteral(
        "<html><head><style>"
        "body { font-family: 'DejaVu Sans', 'Noto Sans CJK SC', sans-serif; font-size: 9pt; }"
        "h1 { font-size: 15pt; margin: 0; } h2 { font-size: 11pt; margin-top: 12pt; margin-bottom: 3pt; }"
        "td { padding: 3px 4px; vertical-align: top; border-bottom: 1px solid #cccccc; }"
        ".num { color: #555555; width: 34px; } .en { color: #666666; font-size: 8pt; }"
        ".empty { color: #b00020; } .note { color: #b00020; font-size: 8pt; }"
        "</style></head><body>");
    html += QStringLiteral("<h1>申请信息确认单 · Confirmation of answers</h1>");
    // A missing member or edition prints a dash, and a missing title falls back to the form id;
    // the date is printed as given, even when empty.
    html += QStringLiteral("<p>客户 Client: <b>%1</b><br>表格 Form: %2<br>版本 Edition: %3<br>日期 Date: %4</p>")
                .arg(esc(sheet.member.empty() ? std::string("—") : sheet.member),
                     esc(sheet.formTitle.empty() ? sheet.formId : sheet.formTitle),
                     esc(sheet.edition.empty() ? std::string("—") : sheet.edition), esc(sheet.date));
    html += QStringLiteral("<p>请逐项核对以下答案；如有错误或遗漏，请在旁边写明，并在最后签名。<br>"
                           "<span class=\"en\">Please check every answer below; mark any mistake or missing answer "
                           "beside it, then sign at the end.</span></p>");
    // A new heading and table start whenever a row's section differs from the previous row's, so
    // rows of one section that are not adjacent produce two tables with the same heading.
    std::string section;
    bool open = false;
    for (const ConfirmationRow &row : sheet.rows) {
        if (!open || row.section != section) {
            // The previous section's table is closed before the next heading; the last table is
            // closed after the loop.
            if (open) html += QStringLiteral("</table>");
            section = row.section;
            html += QStringLiteral("<h2>%1</h2><table width=\"100%\" cellspacing=\"0\">").arg(esc(section));
            open = true;
        }
        // The number has its own column, so it and the one character after it are cut from the
        // headline: number "8B" with headline "8B 曾居住国家" gives substr(3). std::min stops substr
        // from throwing when the headline is shorter than the number plus one, and an empty number
        // keeps the whole headline.
        QString question = esc(row.headline.substr(row.number.empty() ? 0 : std::min(row.headline.size(), row.number.size() + 1)));
        if (!row.english.empty()) question += QStringLiteral("<br><span class=\"en\">%1</span>").arg(esc(row.english));
        // An empty value gets a red placeholder instead of an empty cell, so an unanswered
        // question stands out on paper.
        QString answer = row.value.empty() ? QStringLiteral("<span class=\"empty\">（未填 Not answered）</span>") : esc(row.value);
        if (const QString note = statusText(row); !note.isEmpty())
            answer += QStringLiteral("<br><span class=\"note\">%1</span>").arg(note);
        html += QStringLiteral("<tr><td class=\"num\" width=\"7%\">%1</td><td width=\"53%\">%2</td><td width=\"40%\">%3</td></tr>")
                    .arg(esc(row.number), question, answer);
    }
    // With no rows no table was opened, so there is nothing to close.
    if (open) html += QStringLiteral("</table>");
    html += QStringLiteral("<p style=\"margin-top: 24pt\">我已核对以上信息，确认真实、完整。<br>"
                           "<span class=\"en\">I have checked the answers above; they are true and complete.</span></p>"
                           "<p style=\"margin-top: 24pt\">客户签名 Signature: ______________________________"
                           "&nbsp;&nbsp;&nbsp;日期 Date: ________________</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

QString writeConfirmationPdf(const ConfirmationSheet &sheet, const QString &path) {
    // Printed into memory, then put in place whole by the archive's writer.
    QBuffer printed;
    printed.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this scope, so both are destroyed before the buffer's
        // bytes are checked below.
        QPdfWriter writer(&printed);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The document is laid out in screen units (96 per inch, as its style's sizes assume);
        // the PDF keeps the text as text, so nothing is lost to the unit.
        writer.setResolution(96);
        writer.setTitle(QStringLiteral("%1 确认单 – %2").arg(QString::fromStdString(sheet.formId), QString::fromStdString(sheet.member)));
        writer.setCreator(QStringLiteral("Bramwick"));
        QTextDocument document;
        // The writer is made the layout's paint device before the HTML and page size are set, so
        // the text is measured at the writer's resolution.
        document.documentLayout()->setPaintDevice(&writer);
        document.setHtml(confirmationHtml(sheet));
        // The page is the writer's paint rectangle in 96-per-inch pixels, which is A4 less 15 mm
        // on each side; pageCount below follows from its height.
        document.setPageSize(QSizeF(writer.pageLayout().paintRectPixels(writer.resolution()).size()));
        QPainter painter;
        // On failure the buffer is dropped and the file at path is never touched.
        if (!painter.begin(&writer)) return QStringLiteral("无法写入 %1").arg(path);
        // One page of the document at a time, each on its own PDF page.
        const QSizeF page = document.pageSize();
        const int pages = document.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0) writer.newPage();
            painter.save();
            // For page i the clip rectangle starts at height×i in the document, and the
            // translation moves that point to the top of the PDF page. For example, i = 1 draws
            // document y from h to 2h at PDF y 0.
            painter.translate(0, -page.height() * i);
            document.drawContents(&painter, QRectF(0, page.height() * i, page.width(), page.height()));
            painter.restore();
        }
        painter.end();
    }
    // An empty buffer means nothing was printed, so an error is returned without writing the file.
    if (printed.data().isEmpty()) return QStringLiteral("无法写入 %1").arg(path);
    // lastWriteProblem supplies the reason after writeFileAtomically reports failure.
    if (!writeFileAtomically(path, printed.data())) return QStringLiteral("无法写入 %1：%2").arg(path, lastWriteProblem());
    return {};
}

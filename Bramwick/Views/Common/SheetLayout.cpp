/*
 * Helpers that build a sheet in call order. begin makes the dialog window-modal with a fixed width
 * of 400 and returns its vertical layout, with the heading already in it. addPicker, addField and
 * addNote append rows in the order they are called, and addButtons goes last so the buttons end
 * the sheet. Only Cancel is wired, to reject, and the caller connects the returned default button.
 */
#include "Views/Common/SheetLayout.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Views/Common/Typography.h"

using namespace Typography;

namespace SheetLayout {

QVBoxLayout *begin(QDialog *sheet, const QString &heading) {
    sheet->setModal(true);
    // Window modality blocks input only to the sheet's parent window, not to the whole
    // application.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(400);
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(16);
    auto *h = label(heading, Style::headline);
    h->setObjectName("sheetHeading");
    v->addWidget(h);
    return v;
}

void addPicker(QVBoxLayout *v, const QString &caption, QWidget *control) {
    auto *box = new QVBoxLayout;
    box->setSpacing(6);
    // The caption sits 6 pixels above its control, closer than the 16 pixels between rows, so the
    // two read as one item.
    box->addWidget(label(caption, Style::subheadline, Tone::secondary));
    box->addWidget(control);
    v->addLayout(box);
}

QLineEdit *addField(QVBoxLayout *v, const QString &placeholder, const QString &text, const QString &objectName) {
    auto *f = new QLineEdit(text);
    f->setObjectName(objectName);
    f->setPlaceholderText(placeholder);
    f->setMinimumHeight(28);
    v->addWidget(f);
    return f;
}

void addNote(QVBoxLayout *v, const QString &note) {
    auto *l = label(note, Style::caption, Tone::secondary);
    l->setWordWrap(true);
    // 360 is the 400-pixel sheet width minus the two 20-pixel margins, so a wrapped note fills
    // exactly the content width.
    l->setFixedWidth(360);
    v->addWidget(l);
}

QPushButton *addButtons(QDialog *sheet, QVBoxLayout *v, const QString &okText, const QString &okObjectName) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QCoreApplication::translate("SheetLayout", "取消"));
    cancel->setObjectName("cancelButton");
    // Without autoDefault, focusing Cancel does not make it the temporary default, so Enter still
    // triggers the OK button.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(okText);
    ok->setObjectName(okObjectName);
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    v->addLayout(row);
    // Only Cancel is connected here. The caller connects the returned button to its own accept
    // logic.
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return ok;
}

} // namespace SheetLayout

#pragma once
// Bringing applicant data into a member: the sample client, an already filled IMM 5257 / IMM 1295
// (chosen or dropped on the sheet), or JSON prepared with ChatGPT (pasted or read from a file,
// with the prompt copied to the clipboard). A refused import stays in the sheet with its message
// and with what was pasted; nothing is written by the sheet itself: the member screen merges what
// it delivers, and calls refuse() when it does not take it.
#include <QDialog>
#include <optional>

#include "Forms/FormValues.h"
#include "Import/ProfileImport.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What an import brings: the records, and for a filled form its own fields' values.
struct ImportDelivery {
    ImportedRecords records;
    std::string formId;     // set for a filled form
    FormValues formValues;  // that form's own fields
};

class ProfileImportSheet : public QDialog {
    Q_OBJECT
public:
    enum class Source { demo, pdf, json };
    explicit ProfileImportSheet(QWidget *parent = nullptr);

    Source source() const { return source_; }
    void setSource(Source source);
    QString errorText() const;
    // The filled form to import, chosen before the sheet opens (a file opened with the
    // application): shown on the sheet, and the PDF source imports it without asking for a file.
    void setPdfFile(const QString &path);
    QString pdfFile() const { return pdfFile_; }
    // Runs the chosen source; the PDF source asks for the file unless one is given or set.
    void runImport(const QString &pdfPath = {});
    // The JSON sheet's import: the text pasted (or read from a file).
    bool importJson(const QString &text);
    // Called by a receiver of `imported` that did not take the import: the sheet stays open with
    // the reason (the JSON sheet too, with its text).
    void refuse(const QString &reason);

signals:
    void imported(const ImportDelivery &delivery);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void openJsonSheet();
    void fail(const QString &text);
    // Emits `imported`; true when no receiver refused it.
    bool deliver(const ImportDelivery &delivery);

    Source source_ = Source::pdf;
    QLabel *error_ = nullptr;
    QLabel *chosenPdf_ = nullptr;
    QList<QPushButton *> sourceRows_;
    QString jsonText_;
    QString pdfFile_;
    bool refused_ = false;
};

#pragma once
// Importing an already filled IMM 5257 / IMM 1295: the PDF's dumped values are recognised as one
// of the supported forms and read back into a new profile and application; the values of the
// form's own fields go into the member's values file for that form.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FormMapping.h"
#include "Forms/FormRecognition.h"
#include "Forms/FormValues.h"
#include "Import/ProfileImport.h"

// Path -> value of the dumped fields; when a path occurs more than once the first one wins.
DumpedValues dumpedValues(const std::vector<BWField> &fields);

// What a filled PDF holds for the supported form it was recognised as.
struct FilledFormReading {
    FormMapping form;
    ImportedRecords records;  // from the mapped fields
    FormValues formValues;    // the form's own fields with a value
};

struct FilledFormRead {
    std::optional<FilledFormReading> reading;  // set on success
    std::string errorText;                     // otherwise: "导入失败：…" or "认不出这是哪张表…"
};

// The text shown when a PDF is none of the supported forms.
extern const char *const kUnrecognisedFormText;

// Recognition and reverse mapping of dumped values against a catalogue and its schemas.
FilledFormRead readDumpedValues(const DumpedValues &dumped, const std::vector<FormMapping> &catalog,
                                const SchemaSource &schemaOf);
// Dumps the PDF with the engine and reads it over formCatalog and SchemaCache. Writes nothing.
FilledFormRead readFilledForm(const std::string &pdfPath);

struct PdfImportResult {
    std::optional<ImportedRecords> records;  // set on success
    std::string formId;                      // the recognised form
    int formValuesTaken = 0;                 // entries merged into "<form id>.values.json"
    std::string errorText;                   // the message when it failed (nothing was written)
};

// readFilledForm, then the form's own values merged into the member's values file. The records
// are for the caller to merge into the member (mergeImported).
PdfImportResult importFilledPdf(const QString &memberFolder, const QString &pdfPath);

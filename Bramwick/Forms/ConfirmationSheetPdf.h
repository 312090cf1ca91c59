#pragma once
// The confirmation sheet as a printable bilingual PDF (A4): the client's name, the form, its
// edition and the date, every question with its answer (unanswered ones marked), and a line to
// sign. Needs a QGuiApplication (fonts).
#include <QString>

#include "Forms/ConfirmationSheet.h"

// Empty on success, else why the file could not be written.
QString writeConfirmationPdf(const ConfirmationSheet &sheet, const QString &path);

// The sheet as the HTML the PDF is printed from.
QString confirmationHtml(const ConfirmationSheet &sheet);

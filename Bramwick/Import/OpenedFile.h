#pragma once
// What a file given to the application from outside (its command line, the desktop's "Open
// with") is: a filled IMM 5257 / IMM 1295, a client's questionnaire as Microsoft Forms exports
// it, or neither, and then why, in words for the person who opened it. Reads the file and writes
// nothing; may run on any thread.
#include <QString>
#include <string>

struct OpenedFile {
    enum class Kind { filledForm, questionnaire, other };
    QString path;        // absolute
    Kind kind = Kind::other;
    std::string formId;  // filledForm: "IMM5257" or "IMM1295"
    QString problem;     // other: why the file is neither
};

OpenedFile recognizeOpenedFile(const QString &path);

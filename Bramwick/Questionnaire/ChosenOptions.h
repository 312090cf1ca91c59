#pragma once
// What a choice question's printed options say: which are marked chosen, and whether that can be
// told at all (every option carries a mark, none is unclear).
#include <QString>
#include <QStringList>
#include <vector>

#include "Questionnaire/ExportLine.h"
#include "Questionnaire/QuestionText.h"

struct PrintedOption {
    QString label;  // its text; a label wrapped over lines is joined
    BWMark mark = BWMark::none;
};

// The options among lines [begin, end): each marked line with the unmarked lines below it that
// continue its label, up to the next marked line. A continuation line that is bold, or for which
// `isOtherText` holds, ends the option instead (a section title, a line the form prints).
// Unmarked lines before the first option are not options and are left out.
template <class IsOtherText>
std::vector<PrintedOption> printedOptions(const std::vector<ExportLine> &lines, qsizetype begin, qsizetype end,
                                          IsOtherText isOtherText);

// The chosen options' labels joined as one answer: "中文 Chinese; 英语 English".
QString joinedChoices(const QStringList &labels);

// ---- implementation ----

template <class IsOtherText>
std::vector<PrintedOption> printedOptions(const std::vector<ExportLine> &lines, qsizetype begin, qsizetype end,
                                          IsOtherText isOtherText) {
    std::vector<PrintedOption> options;
    bool continuing = false;
    for (qsizetype i = begin; i < end; ++i) {
        const ExportLine &line = lines[size_t(i)];
        if (line.mark != BWMark::none) {
            options.push_back({line.label, line.mark});
            continuing = true;
        } else if (continuing && !line.style.bold && !isOtherText(line)) {
            options.back().label = joinWrapped(options.back().label, line.text);
        } else {
            continuing = false;
        }
    }
    return options;
}

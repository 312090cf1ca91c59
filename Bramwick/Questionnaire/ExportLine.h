#pragma once
// One line of a questionnaire export as the reader works on it: its text normalised and trimmed,
// the option mark printed beside it, and how its type is set (which tells a question's heading
// from the answer below it).
#include <QString>

#include "EngineClient/BWRecords.h"

struct LineStyle {
    double size = 0;  // points; 0 when not known (lines given as plain text)
    bool bold = false;
    double lightness = 0;  // 0 black, 1 white

    bool operator==(const LineStyle &) const = default;
};

struct ExportLine {
    QString text;   // normalised (supplement radicals folded, NFKC) and trimmed of spaces and tabs
    QString label;  // the option's text without its mark glyph, normalised alike; the text when unmarked
    BWMark mark = BWMark::none;
    LineStyle style;
};

// Whether two lines are set alike: the same weight, sizes within a third of a point and colours
// of about the same lightness.
bool sameStyle(const LineStyle &a, const LineStyle &b);

// Whether a line is set as a subordinate line to `heading`: not bold, and smaller or lighter.
bool subordinateTo(const LineStyle &line, const LineStyle &heading);

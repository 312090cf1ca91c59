#pragma once
// The text lines of a PDF with the option marks printed beside them: a ring or box drawn before a
// line (filled when chosen), or a mark glyph at its start (● ○ ☑ ☐ …). A line that holds several
// marks is split into one line per mark. Each line also says how its type is set, so that a reader
// can tell a question's heading from the answer below it.
#include <string>
#include <vector>

#include "pdf_text/option_marks.h"
#include "pdf_text/text_lines.h"

namespace bw {

struct MarkedLine {
    std::string text;   // as printed (pdf_lines gives the same text for an unmarked line)
    std::string label;  // the option's text: `text` without a mark glyph at its start
    Mark mark = Mark::none;
    float size = 0;       // the size of its first piece's type, in points
    bool bold = false;    // some piece of it is set in a bold font
    float lightness = 0;  // of its first piece's colour: 0 black, 1 white
};

// The marked lines of one page: its text pieces and the marks found among its shapes.
std::vector<MarkedLine> mark_lines(std::vector<TextPiece> pieces, const std::vector<OptionMark> &marks);

// The marked lines of every page in order. Fails like pdf_lines. A page with more shapes than the
// reader keeps gives its lines without drawn marks.
std::vector<MarkedLine> pdf_marked_lines(const std::string &pdf_path);

// The mark a glyph stands for: filled (● ◉ ☑ ☒ ■ ✓ ✔), open (○ ◯ ☐ □), else none.
Mark glyph_mark(char32_t c);

}  // namespace bw

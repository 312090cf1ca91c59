/*
 * Turns a page's text pieces and the option marks found among its shapes into MarkedLines. Pieces
 * are grouped into lines by group_lines, and each drawn mark is given to the one line whose
 * baseline sits beside it and that has text starting just to its right. Each line is then cut at
 * its marks' left edges into segments. The segment before any drawn mark is also split at mark
 * glyphs that open a word. Every segment takes its size, lightness and boldness from its own
 * pieces. pdf_marked_lines runs this over every page that read_pages yields.
 */
#include "pdf_text/marked_lines.h"

#include <algorithm>
#include <cmath>

#include "pdf_text/page_content.h"

namespace bw {

namespace {

// Where a mark stands to the text it marks: the text's baseline lies between half the mark's
// height below its bottom and its centre, and the text starts right of it within this gap.
constexpr float kBaselineBelow = 0.5f;
constexpr float kMinGap = 24.0f;
constexpr float kGapPerHeight = 3.0f;

// Decodes the code point at byte i (text we built ourselves, well-formed UTF-8).
char32_t code_point_at(const std::string &s, size_t i, size_t &len) {
    // The byte length comes from the lead byte alone; a sequence cut short by the string's end
    // yields that lead byte as a one-byte code point, so the caller still moves forward.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > s.size()) {
        len = 1;
        return c;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Space, tab, no-break space, ideographic space, the U+2000 to U+200A spaces and narrow no-break
// space: after any of these a mark glyph may start a new option.
bool is_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F;
}

// The group whose text the mark stands before, or -1.
int marked_group(const OptionMark &mark, const std::vector<LineGroup> &groups) {
    const Box &b = mark.box;
    const float h = b.height();
    // Baselines are accepted from half the height below the box's bottom up to its centre, and the
    // one nearest a point 0.35 of the height below the centre wins. For a box from y 100 to 110,
    // 95 to 105 is accepted and the target is 101.5.
    const float target = b.centre().y - 0.35f * h;
    int best = -1;
    float best_distance = INFINITY;
    for (size_t g = 0; g < groups.size(); ++g) {
        const float y = groups[g].y;
        if (y < b.y0 - kBaselineBelow * h || y > b.centre().y) continue;
        const bool text_right = std::any_of(groups[g].pieces.begin(), groups[g].pieces.end(), [&](const TextPiece &p) {
            // Text counts as right of the mark when a piece starts no more than half a unit left
            // of the mark's right edge and within max(24, 3 × height) after it; a mark 10 high
            // reaches 30.
            return p.x >= b.x1 - 0.5f && p.x - b.x1 <= std::max(kMinGap, kGapPerHeight * h);
        });
        if (!text_right) continue;
        const float distance = std::fabs(y - target);
        // Strict less-than keeps the earlier group on a tie.
        if (distance < best_distance) best = int(g), best_distance = distance;
    }
    return best;
}

MarkedLine styled(const std::vector<TextPiece> &pieces, std::string text, Mark mark) {
    MarkedLine line;
    line.text = text;
    line.label = std::move(text);
    line.mark = mark;
    // Callers pass only non-empty piece lists: size and lightness come from the first piece,
    // boldness from any piece.
    line.size = pieces.front().size;
    line.lightness = pieces.front().lightness;
    line.bold = std::any_of(pieces.begin(), pieces.end(), [](const TextPiece &p) { return p.bold; });
    return line;
}

// An unmarked segment, split where a mark glyph starts an option: at its start or after a space.
void append_glyph_split(const std::vector<TextPiece> &pieces, const std::string &text, std::vector<MarkedLine> &out) {
    std::vector<size_t> starts;
    bool after_space = true;
    for (size_t i = 0; i < text.size();) {
        size_t len;
        const char32_t c = code_point_at(text, i, len);
        // Example: "● Yes ○ No" gives starts at the ● and at the ○ after the space; a glyph inside
        // a word does not start an option.
        if (after_space && glyph_mark(c) != Mark::none) starts.push_back(i);
        after_space = is_space(c);
        i += len;
    }
    if (starts.empty()) {
        out.push_back(styled(pieces, text, Mark::none));
        return;
    }
    // Text before the first glyph becomes its own unmarked line only when something other than
    // spaces remains.
    if (starts.front() > 0) {
        std::string before = trim_unicode_space(text.substr(0, starts.front()));
        if (!before.empty()) out.push_back(styled(pieces, std::move(before), Mark::none));
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        std::string part = trim_unicode_space(text.substr(starts[k], end - starts[k]));
        size_t len;
        const Mark mark = glyph_mark(code_point_at(part, 0, len));
        MarkedLine line = styled(pieces, part, mark);
        // Each part begins with its glyph, so the label is what follows that glyph's bytes,
        // trimmed; every part shares the whole segment's style.
        line.label = trim_unicode_space(part.substr(len));
        out.push_back(std::move(line));
    }
}

}  // namespace

Mark glyph_mark(char32_t c) {
    switch (c) {
        case U'●':
        case U'◉':
        case U'☑':
        case U'☒':
        case U'■':
        case U'✓':
        case U'✔':
            return Mark::filled;
        case U'○':
        case U'◯':
        case U'☐':
        case U'□':
            return Mark::open;
        default:
            return Mark::none;
    }
}

std::vector<MarkedLine> mark_lines(std::vector<TextPiece> pieces, const std::vector<OptionMark> &marks) {
    std::vector<LineGroup> groups = group_lines(std::move(pieces));
    // Each mark goes to at most one group; marks that fit none are dropped.
    std::vector<std::vector<const OptionMark *>> marks_of(groups.size());
    for (const OptionMark &mark : marks) {
        const int g = marked_group(mark, groups);
        if (g >= 0) marks_of[size_t(g)].push_back(&mark);
    }
    std::vector<MarkedLine> out;
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<const OptionMark *> &line_marks = marks_of[g];
        std::sort(line_marks.begin(), line_marks.end(),
                  [](const OptionMark *a, const OptionMark *b) { return a->box.x0 < b->box.x0; });
        // Segment 0 holds the pieces before the first mark; segment k the pieces after mark k.
        std::vector<std::vector<TextPiece>> segments(line_marks.size() + 1);
        for (TextPiece &p : groups[g].pieces) {
            size_t k = 0;
            while (k < line_marks.size() && line_marks[k]->box.x0 <= p.x + 0.5f) ++k;
            // Pieces are moved out of the group, which is not read again.
            segments[k].push_back(std::move(p));
        }
        for (size_t k = 0; k < segments.size(); ++k) {
            if (segments[k].empty()) continue;
            std::string text = line_text(segments[k]);
            if (text.empty()) continue;
            // Only segment 0 is searched for glyph marks; a segment after a drawn mark takes that
            // mark's state.
            if (k == 0)
                append_glyph_split(segments[k], text, out);
            else
                out.push_back(styled(segments[k], std::move(text), line_marks[k - 1]->state));
        }
    }
    return out;
}

std::vector<MarkedLine> pdf_marked_lines(const std::string &pdf_path) {
    std::vector<MarkedLine> lines;
    read_pages(pdf_path, true, [&](PageContent &&page) {
        const std::vector<OptionMark> marks =
            page.shapes_complete ? option_marks(page.shapes) : std::vector<OptionMark>{};
        for (MarkedLine &line : mark_lines(std::move(page.pieces), marks)) lines.push_back(std::move(line));
    });
    return lines;
}

}  // namespace bw

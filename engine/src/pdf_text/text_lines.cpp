/*
 * Turns positioned text pieces into reading-order lines. group_lines sorts pieces top to bottom by
 * y (y grows upward), cuts the sorted run into lines whose pieces lie within kLineTolerance of
 * each line's first piece, and orders each line by x. line_text joins a line's pieces, and
 * trim_unicode_space strips Unicode white space from both ends by decoding UTF-8 code points.
 */
#include "pdf_text/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace bw {

namespace {

// Accepts tab through carriage return, space, next line, no-break space, ogham space,
// U+2000–U+200A, the line and paragraph separators, narrow no-break space, medium mathematical
// space and ideographic space.
bool is_unicode_space(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point starting at byte i (the text is UTF-8 we built ourselves).
uint32_t decode_at(const std::string &s, size_t i, size_t &len) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone. A sequence that runs past the string's end is
    // taken as one byte with its own value, so both trimming scans always advance.
    len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > s.size()) {
        len = 1;
        return c;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

}  // namespace

std::string trim_unicode_space(const std::string &text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len;
        if (!is_unicode_space(decode_at(text, begin, len))) break;
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        // Steps back over continuation bytes to the lead byte of the last code point. For example,
        // with "a\xC2\xA0" it stops at \xC2 and decodes U+00A0.
        size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        size_t len;
        if (!is_unicode_space(decode_at(text, start, len))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<LineGroup> group_lines(std::vector<TextPiece> pieces) {
    // A position that is not a number (from a degenerate matrix) would break the ordering of the
    // sorts below; such pieces go to the end of the page, and to the end of their line.
    for (TextPiece &p : pieces) {
        // NaN positions become -∞ for y and +∞ for x. A piece at y = -∞ ends up as a line of its
        // own, because -∞ minus -∞ is NaN and fails the tolerance test.
        if (std::isnan(p.y)) p.y = -INFINITY;
        if (std::isnan(p.x)) p.x = INFINITY;
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TextPiece &a, const TextPiece &b) { return a.y > b.y; });
    std::vector<LineGroup> lines;
    size_t i = 0;
    while (i < pieces.size()) {
        size_t j = i + 1;
        while (j < pieces.size() && std::fabs(pieces[j].y - pieces[i].y) < kLineTolerance) ++j;
        LineGroup line;
        line.y = pieces[i].y;
        line.pieces.assign(std::make_move_iterator(pieces.begin() + i), std::make_move_iterator(pieces.begin() + j));
        std::stable_sort(line.pieces.begin(), line.pieces.end(),
                         [](const TextPiece &a, const TextPiece &b) { return a.x < b.x; });
        lines.push_back(std::move(line));
        i = j;
    }
    return lines;
}

std::string line_text(const std::vector<TextPiece> &pieces) {
    std::string line;
    for (const TextPiece &p : pieces) line += p.text;
    // Pieces are joined without spaces, so any gap must already be part of a piece's own text.
    return trim_unicode_space(line);
}

void append_lines(std::vector<TextPiece> pieces, std::vector<std::string> &out) {
    for (const LineGroup &group : group_lines(std::move(pieces))) {
        std::string line = line_text(group.pieces);
        // A line made only of white space trims to empty and is dropped here.
        if (!line.empty()) out.push_back(std::move(line));
    }
}

}  // namespace bw

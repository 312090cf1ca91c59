#pragma once
// Text pieces placed on a page, and how they become lines in reading order.
#include <string>
#include <vector>

namespace bw {

struct TextPiece {
    float y = 0;
    float x = 0;
    std::string text;  // UTF-8, never empty
    // How the piece is set: the type's size on the page (points), whether its font is bold, and
    // the lightness of its colour (0 black, 1 white).
    float size = 0;
    bool bold = false;
    float lightness = 0;
};

// Pieces closer than this to the first piece of a line (vertically) belong to that line.
constexpr float kLineTolerance = 4.0f;

// One line of a page: the height of the piece that began it, and its pieces left to right.
struct LineGroup {
    float y = 0;
    std::vector<TextPiece> pieces;
};

// Sorts the pieces top to bottom, groups them into lines by height and orders each line left to
// right (both sorts stable).
std::vector<LineGroup> group_lines(std::vector<TextPiece> pieces);

// The line's text: its pieces joined without separators, trimmed of white space.
std::string line_text(const std::vector<TextPiece> &pieces);

// group_lines, then each line's text; blank lines are dropped. Appends the lines to `out`.
void append_lines(std::vector<TextPiece> pieces, std::vector<std::string> &out);

// The text without leading and trailing Unicode white space.
std::string trim_unicode_space(const std::string &text);

}  // namespace bw

#pragma once
// Follows the text-positioning operators of a page's content and collects the text pieces.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf_text/graphics_state.h"
#include "pdf_text/text_lines.h"
#include "pdf_text/to_unicode.h"

namespace bw {

// What the readers know of one font of a page.
struct FontInfo {
    std::shared_ptr<const ToUnicodeMap> to_unicode;  // null: the font has none
    bool bold = false;                               // its name or descriptor says bold (or heavier)
};

// A page's fonts: resource name (with its slash, "/F1") -> what is known of the font.
using FontTable = std::unordered_map<std::string, FontInfo>;

// The text one document may yield; more fails the call (a hostile file, never a real export).
inline constexpr size_t kMaxTextPieces = 1000000;
inline constexpr size_t kMaxTextBytes = size_t(64) << 20;
struct TextBudget {
    size_t pieces = 0, bytes = 0;
};

class TextInterpreter {
public:
    // Counts against a budget shared by the pages of one document. The matrix and the colours
    // come from `graphics`, which the caller keeps up to date with the same operators.
    TextInterpreter(const FontTable &fonts, const GraphicsStack &graphics, TextBudget &budget)
        : fonts_(fonts), graphics_(graphics), budget_(budget) {}

    // One content operator with the operands that came before it. Operators that do not
    // position or show text, and operators with unusable operands, have no effect.
    void apply(const std::string &op, std::vector<QPDFObjectHandle> &operands);

    const std::vector<TextPiece> &pieces() const { return pieces_; }
    std::vector<TextPiece> take_pieces() { return std::move(pieces_); }

private:
    void show(const std::string &text);
    const FontInfo *current_font() const;

    const FontTable &fonts_;
    const GraphicsStack &graphics_;
    TextBudget &budget_;
    float x_ = 0, y_ = 0, leading_ = 0;
    Matrix text_scale_;  // the linear part of the text matrix (for the size of the type only)
    float font_size_ = 0;
    int render_mode_ = 0;
    std::string font_;
    bool has_font_ = false;
    std::vector<TextPiece> pieces_;
};

}  // namespace bw

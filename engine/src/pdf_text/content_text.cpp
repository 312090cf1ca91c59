/*
 * Tracks the text position, font, size and render mode across content operators and turns each Tj
 * or TJ into a TextPiece in device space. apply updates the text state and calls show, which maps
 * the current point through the graphics state's CTM, sizes the type from the font size and the
 * text matrix, and marks the piece bold from the font or the render mode. Every piece counts
 * against the shared TextBudget.
 */
#include "pdf_text/content_text.h"

#include <cmath>

#include "lib/error.h"

namespace bw {

namespace {

// Reads the last n operands, since an operator's operands sit at the end of the list. Returns
// false when fewer are present or one is not a number, and then the caller leaves its state
// unchanged.
bool numbers(std::vector<QPDFObjectHandle> &ops, size_t n, float *out) {
    if (ops.size() < n) return false;
    size_t base = ops.size() - n;
    for (size_t i = 0; i < n; ++i) {
        QPDFObjectHandle &h = ops[base + i];
        if (!h.isNumber()) return false;
        out[i] = static_cast<float>(h.getNumericValue());
    }
    return true;
}

// Text render mode 2 fills and strokes each glyph: how producers make a face bolder that has no
// bold of its own.
constexpr int kFillAndStroke = 2;

}  // namespace

const FontInfo *TextInterpreter::current_font() const {
    // Null until a Tf names a font, and also when that name is missing from the page's font table.
    if (!has_font_) return nullptr;
    auto it = fonts_.find(font_);
    return it == fonts_.end() ? nullptr : &it->second;
}

void TextInterpreter::show(const std::string &text) {
    if (text.empty()) return;
    // The counts are raised before the comparison, so the piece that passes either bound is the
    // one that fails.
    if (++budget_.pieces > kMaxTextPieces || (budget_.bytes += text.size()) > kMaxTextBytes)
        throw LimitError("pdf-lines: the PDF holds more text than " + std::to_string(kMaxTextPieces) + " pieces or " +
                    std::to_string(kMaxTextBytes >> 20) + " MB");
    const GraphicsState &gs = graphics_.current();
    const Matrix &ctm = gs.ctm;
    TextPiece p;
    p.x = ctm.a * x_ + ctm.c * y_ + ctm.e;
    p.y = ctm.b * x_ + ctm.d * y_ + ctm.f;
    p.text = text;
    const float size = std::fabs(font_size_) * Matrix::product(text_scale_, ctm).scale();
    // A size that is not finite is stored as 0.
    p.size = std::isfinite(size) ? size : 0;
    const FontInfo *font = current_font();
    p.bold = (font && font->bold) || render_mode_ == kFillAndStroke;
    // A pattern fill has no single lightness and reads as 0.
    p.lightness = gs.fill.pattern ? 0 : gs.fill.lightness;
    pieces_.push_back(std::move(p));
}

void TextInterpreter::apply(const std::string &op, std::vector<QPDFObjectHandle> &operands) {
    float v[6];
    if (op == "BT") {
        // Each text object starts at the origin with an identity text matrix.
        x_ = 0;
        y_ = 0;
        text_scale_ = Matrix{};
    } else if (op == "TL") {
        if (numbers(operands, 1, v)) leading_ = v[0];
    } else if (op == "Tf") {
        if (!operands.empty() && operands.front().isName()) {
            font_ = operands.front().getName();
            has_font_ = true;
        }
        if (numbers(operands, 1, v)) font_size_ = v[0];
    } else if (op == "Tr") {
        if (numbers(operands, 1, v)) render_mode_ = static_cast<int>(v[0]);
    } else if (op == "Td") {
        if (numbers(operands, 2, v)) {
            x_ += v[0];
            y_ += v[1];
        }
    } else if (op == "Tm") {
        if (numbers(operands, 6, v)) {
            x_ = v[4];
            y_ = v[5];
            // The translation goes to x_ and y_, and only the linear part is kept, for sizing.
            text_scale_ = Matrix{v[0], v[1], v[2], v[3], 0, 0};
        }
    } else if (op == "T*") {
        // Moves down by the leading last set with TL.
        y_ -= leading_;
    } else if (op == "Tj") {
        if (!operands.empty() && operands.back().isString()) {
            const FontInfo *font = current_font();
            show(decode_shown_string(operands.back().getStringValue(), font ? font->to_unicode.get() : nullptr));
        }
    } else if (op == "TJ") {
        if (!operands.empty() && operands.back().isArray()) {
            const FontInfo *font = current_font();
            const ToUnicodeMap *map = font ? font->to_unicode.get() : nullptr;
            std::string joined;
            // Numbers in the array are skipped, and all its strings become one piece.
            for (QPDFObjectHandle item : operands.back().getArrayAsVector()) {
                if (item.isString()) joined += decode_shown_string(item.getStringValue(), map);
            }
            show(joined);
        }
    }
}

}  // namespace bw

#pragma once
// The part of a page's graphics state that the text and mark readers follow: the transformation
// matrix, the fill and stroke colours (as how light they are) and the line width, saved by q and
// restored by Q.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <unordered_map>
#include <vector>

namespace bw {

// Affine matrix [a b c d e f] in PDF's row-vector convention.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // The matrix that applies `first`, then `then` (PDF's `first × then`).
    static Matrix product(const Matrix &first, const Matrix &then);
    // How much the matrix scales areas, as a length factor: sqrt(|ad − bc|).
    float scale() const;
};

// A colour as the readers need it: its lightness from 0 (black) to 1 (white), or a pattern
// (a gradient or tiling whose colour is not one number).
struct Paint {
    float lightness = 0;
    bool pattern = false;
};

struct GraphicsState {
    Matrix ctm;
    Paint fill, stroke;
    float line_width = 1;  // in user space
};

// A page's ExtGState resources: name (with its slash) -> the line width it sets, when it sets one.
using LineWidths = std::unordered_map<std::string, float>;

class GraphicsStack {
public:
    explicit GraphicsStack(const LineWidths &line_widths) : line_widths_(line_widths) {}

    // Follows q, Q, cm, w, gs and the colour operators (g G rg RG k K cs CS sc SC scn SCN) with the
    // operands that came before. Other operators, and operators with unusable operands, have no
    // effect.
    void apply(const std::string &op, std::vector<QPDFObjectHandle> &operands);

    const GraphicsState &current() const { return state_; }

private:
    const LineWidths &line_widths_;
    GraphicsState state_;
    std::vector<GraphicsState> saved_;
};

// The lightness of a colour given by its components: one (gray), three (RGB) or four (CMYK).
// Other counts give black.
float lightness_of(const float *components, size_t count);

}  // namespace bw

#include "pdf_text/graphics_state.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Nesting of q without Q beyond this is not remembered (a malformed stream cannot grow memory
// without bound); the matching Q then has nothing to restore.
constexpr size_t kMaxSavedStates = 1u << 16;

// The trailing numbers of the operands, at most `max` of them, in order.
size_t trailing_numbers(std::vector<QPDFObjectHandle> &ops, size_t max, float *out) {
    size_t n = 0;
    while (n < ops.size() && n < max && ops[ops.size() - 1 - n].isNumber()) ++n;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(ops[ops.size() - n + i].getNumericValue());
    return n;
}

bool numbers(std::vector<QPDFObjectHandle> &ops, size_t n, float *out) {
    return ops.size() >= n && trailing_numbers(ops, n, out) == n;
}

// cs / CS: a colour space chosen by name. Only /Pattern matters here: the colour that follows is
// a pattern; any other space is read from the count of its components.
void set_space(std::vector<QPDFObjectHandle> &ops, Paint &paint) {
    if (ops.empty() || !ops.back().isName()) return;
    paint.pattern = ops.back().getName() == "/Pattern";
    paint.lightness = 0;  // every colour space starts at black (or no colour for patterns)
}

// sc / scn / SC / SCN: components, or a pattern name (with components for uncoloured patterns).
void set_components(std::vector<QPDFObjectHandle> &ops, Paint &paint) {
    if (!ops.empty() && ops.back().isName()) {
        paint.pattern = true;
        return;
    }
    float v[4];
    const size_t n = trailing_numbers(ops, 4, v);
    if (n == 0) return;
    paint.pattern = false;
    paint.lightness = lightness_of(v, n);
}

}  // namespace

Matrix Matrix::product(const Matrix &m, const Matrix &n) {
    Matrix r;
    r.a = m.a * n.a + m.b * n.c;
    r.b = m.a * n.b + m.b * n.d;
    r.c = m.c * n.a + m.d * n.c;
    r.d = m.c * n.b + m.d * n.d;
    r.e = m.e * n.a + m.f * n.c + n.e;
    r.f = m.e * n.b + m.f * n.d + n.f;
    return r;
}

float Matrix::scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

float lightness_of(const float *v, size_t count) {
    auto unit = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; };
    switch (count) {
        case 1:
            return unit(v[0]);
        case 3:
            return 0.299f * unit(v[0]) + 0.587f * unit(v[1]) + 0.114f * unit(v[2]);
        case 4: {
            const float k = 1 - unit(v[3]);
            return (0.299f * (1 - unit(v[0])) + 0.587f * (1 - unit(v[1])) + 0.114f * (1 - unit(v[2]))) * k;
        }
        default:
            return 0;
    }
}

void GraphicsStack::apply(const std::string &op, std::vector<QPDFObjectHandle> &operands) {
    float v[6];
    if (op == "q") {
        if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
    } else if (op == "Q") {
        if (!saved_.empty()) {
            state_ = saved_.back();
            saved_.pop_back();
        }
    } else if (op == "cm") {
        if (numbers(operands, 6, v))
            state_.ctm = Matrix::product(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}, state_.ctm);
    } else if (op == "w") {
        if (numbers(operands, 1, v)) state_.line_width = v[0];
    } else if (op == "gs") {
        if (!operands.empty() && operands.back().isName()) {
            auto it = line_widths_.find(operands.back().getName());
            if (it != line_widths_.end()) state_.line_width = it->second;
        }
    } else if (op == "g" || op == "rg" || op == "k" || op == "G" || op == "RG" || op == "K") {
        const size_t n = op.front() == 'g' || op.front() == 'G' ? 1 : op.front() == 'k' || op.front() == 'K' ? 4 : 3;
        if (!numbers(operands, n, v)) return;
        Paint &paint = std::islower(static_cast<unsigned char>(op.front())) ? state_.fill : state_.stroke;
        paint.pattern = false;
        paint.lightness = lightness_of(v, n);
    } else if (op == "cs") {
        set_space(operands, state_.fill);
    } else if (op == "CS") {
        set_space(operands, state_.stroke);
    } else if (op == "sc" || op == "scn") {
        set_components(operands, state_.fill);
    } else if (op == "SC" || op == "SCN") {
        set_components(operands, state_.stroke);
    }
}

}  // namespace bw

/*
 * Collects the small filled or stroked shapes that a page's content paints, in page space. apply
 * receives each content operator with its operands. The construction operators (m, l, c, v, y, h,
 * re) append points through add_point, which maps them by the current transformation matrix at
 * that moment. The painting operators hand the built path to paint, which bounds it with a box,
 * keeps it as a PaintedShape when that box fits a mark part, and always empties the path. Per-path
 * and per-page budgets limit memory; once the page budget is exceeded, overflowed_ stays set and
 * each later path is dropped.
 */
#include "pdf_text/painted_shapes.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Line segments per Bézier curve: a mark's curves span a few points, so eight chords stay within
// a small fraction of a point of the curve.
constexpr int kCurveSteps = 8;

// Reads the last n operands, so any extra leading operands are ignored. Fails when there are fewer
// than n, when any of them is not a number, or when any is not finite once converted to float.
bool numbers(std::vector<QPDFObjectHandle> &ops, size_t n, float *out) {
    if (ops.size() < n) return false;
    const size_t base = ops.size() - n;
    for (size_t i = 0; i < n; ++i) {
        if (!ops[base + i].isNumber()) return false;
        out[i] = static_cast<float>(ops[base + i].getNumericValue());
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// True when the box could be a ring, dot, face or tick: both sides between kMinPartSide and
// kMaxMarkSide. For example, a 12×12 ring passes, while a 0.3-wide hairline or a 40-wide frame
// fails.
bool may_be_part_of_mark(const Box &box) {
    const float w = box.width(), h = box.height();
    // The comparison is false for NaN, so a NaN corner also fails; x1 and y1 are bounded through
    // the side limits checked next.
    if (!(std::fabs(box.x0) <= kMaxCoordinate && std::fabs(box.y0) <= kMaxCoordinate)) return false;  // NaN too
    return w >= kMinPartSide && h >= kMinPartSide && w <= kMaxMarkSide && h <= kMaxMarkSide;
}

}  // namespace

// Applies the current CTM from the graphics stack as an affine map: the matrix (a c e / b d f)
// times (x, y, 1).
Point ShapeCollector::to_page(float x, float y) const {
    const Matrix &m = graphics_.current().ctm;
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

void ShapeCollector::add_point(Point p) {
    // Once a path is over budget, its points are ignored until paint resets the flag.
    if (path_too_long_) return;
    // The count covers every subpath of the current path, not only the last one.
    if (++path_points_ > kMaxPathPoints) {
        path_too_long_ = true;
        // Frees the points at once; paint later discards this path because it is flagged too long.
        path_.clear();
        return;
    }
    // A segment operator that arrives with no prior m still opens a subpath here.
    if (path_.empty()) path_.emplace_back();
    // Points are stored already transformed, using the CTM current when their operator arrives.
    path_.back().points.push_back(to_page(p.x, p.y));
}

void ShapeCollector::apply(const std::string &op, std::vector<QPDFObjectHandle> &operands) {
    float v[6];
    if (op.empty()) return;
    switch (op[0]) {
        case 'm':
            if (op.size() == 1 && numbers(operands, 2, v)) {
                // While the path is over budget, no new subpath is opened, so path_ stays empty.
                if (!path_too_long_) path_.emplace_back();
                // The current point and the subpath start stay in user space; only stored points
                // are transformed.
                current_ = start_ = {v[0], v[1]};
                add_point(current_);
            }
            return;
        case 'l':
            if (op.size() == 1 && numbers(operands, 2, v)) {
                current_ = {v[0], v[1]};
                add_point(current_);
            }
            return;
        case 'c':
        case 'v':
        case 'y':
            if (op.size() == 1) {
                Point p1, p2, p3;
                // For c, both control points are operands. For v, the first control point is the
                // current point. For y, the second control point coincides with the endpoint,
                // which is the last operand pair.
                if (op[0] == 'c' && numbers(operands, 6, v)) {
                    p1 = {v[0], v[1]}, p2 = {v[2], v[3]}, p3 = {v[4], v[5]};
                } else if (op[0] == 'v' && numbers(operands, 4, v)) {
                    p1 = current_, p2 = {v[0], v[1]}, p3 = {v[2], v[3]};
                } else if (op[0] == 'y' && numbers(operands, 4, v)) {
                    p1 = {v[0], v[1]}, p2 = {v[2], v[3]}, p3 = p2;
                } else {
                    return;
                }
                // The start point p0 is already in the path, so only t = 1/8 … 1 are added. At t =
                // 1 the weights are 0, 0, 0, 1, so the last point is exactly p3.
                const Point p0 = current_;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    const float t = float(i) / kCurveSteps, u = 1 - t;
                    // These are the cubic Bernstein weights, which sum to 1; at t = 0.5 they are
                    // 0.125, 0.375, 0.375, 0.125. Flattening in user space before the affine map
                    // gives the same points as mapping first.
                    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    add_point({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                }
                current_ = p3;
            }
            return;
        case 'h':
            if (op.size() == 1 && !path_.empty()) {
                path_.back().closed = true;
                // Closing returns the current point to the subpath's start, where the next segment
                // begins.
                current_ = start_;
            }
            return;
        case 'r':
            if (op == "re" && numbers(operands, 4, v)) {
                // re makes a closed subpath of its own from four corners. For example, 10 20 5 5
                // re gives (10,20), (15,20), (15,25), (10,25).
                if (!path_too_long_) path_.emplace_back();
                add_point({v[0], v[1]});
                add_point({v[0] + v[2], v[1]});
                add_point({v[0] + v[2], v[1] + v[3]});
                add_point({v[0], v[1] + v[3]});
                if (!path_.empty()) path_.back().closed = true;
                // After re, the current point and subpath start are both the rectangle's origin.
                current_ = start_ = {v[0], v[1]};
            }
            return;
        default:
            break;
    }
    // These are the painting operators. s, b and b* close the last subpath first; n discards the
    // path without keeping a shape.
    if (op == "S")
        paint(false, false, true);
    else if (op == "s") {
        if (!path_.empty()) path_.back().closed = true;
        paint(false, false, true);
    } else if (op == "f" || op == "F")
        paint(true, false, false);
    else if (op == "f*")
        paint(true, true, false);
    else if (op == "B")
        paint(true, false, true);
    else if (op == "B*")
        paint(true, true, true);
    else if (op == "b" || op == "b*") {
        if (!path_.empty()) path_.back().closed = true;
        paint(true, op == "b*", true);
    } else if (op == "n")
        paint(false, false, false);
}

void ShapeCollector::paint(bool fill, bool even_odd, bool stroke) {
    // The path is taken and all per-path state is reset before any check. As a result, every
    // painting operator, whether its shape is kept or not, leaves the next path empty.
    std::vector<Subpath> path = std::move(path_);
    const bool too_long = path_too_long_;
    path_.clear();
    path_points_ = 0;
    path_too_long_ = false;
    // Nothing is kept for n (neither fill nor stroke), for an over-long path, or once the page has
    // overflowed.
    if (too_long || (!fill && !stroke) || overflowed_) return;
    // The box starts inverted, so the first point sets both corners.
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    size_t points = 0;
    for (const Subpath &sub : path)
        for (const Point &p : sub.points) {
            box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
            box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
            ++points;
        }
    // A path of fewer than two points spans no shape.
    if (points < 2 || !may_be_part_of_mark(box)) return;
    // On exceeding either page limit, every shape kept so far is released and overflowed_ stays
    // set for the rest of the page. Because of short-circuiting, kept_points_ grows only while the
    // shape count is still below its limit.
    if (shapes_.size() >= kMaxPageShapes || (kept_points_ += points) > kMaxPagePoints) {
        overflowed_ = true;
        shapes_.clear();
        shapes_.shrink_to_fit();
        return;
    }
    const GraphicsState &gs = graphics_.current();
    PaintedShape shape;
    shape.box = box;
    shape.subpaths = std::move(path);
    shape.filled = fill;
    shape.even_odd = even_odd;
    shape.fill = gs.fill;
    shape.stroked = stroke;
    // Line width is given in user space; scaling it by the CTM's scale gives the stroke width in
    // page units, with the sign ignored.
    shape.stroke_width = std::fabs(gs.line_width) * gs.ctm.scale();
    shape.stroke = gs.stroke;
    shapes_.push_back(std::move(shape));
}

}  // namespace bw

/*
 * Finds option marks among a page's painted shapes and judges whether each one is chosen.
 * option_marks clusters shapes whose centres nearly coincide, using a hash of grid cells so that
 * each shape looks in only nine cells. It keeps only clusters of a mark's size and shape. judge
 * then samples a grid over each kept cluster's middle and, at each point, asks paint_at for the
 * paint of the topmost shape, using a fill-rule test (winding or crossings) and a
 * distance-to-stroke test. The count of dark samples makes the mark filled, open or unclear.
 */
#include "pdf_text/option_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace bw {

namespace {

// Shapes whose centres lie closer than this part of their size belong to one mark.
constexpr float kSameCentre = 0.25f;
// The middle of a mark that is sampled: this part of its width and height, on a grid of
// kSamples × kSamples points.
constexpr float kMiddle = 0.6f;
constexpr int kSamples = 9;
// Inked samples from which a mark is filled; fewer but some leave it unclear.
constexpr int kFilledFrom = (kSamples * kSamples * 12 + 99) / 100;

// Signed crossings of a horizontal ray from p with the closed polygon.
int winding(const std::vector<Point> &poly, Point p) {
    int w = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Point a = poly[i], b = poly[(i + 1) % n];
        // An edge that crosses the ray upward with p to its left adds one, and one that crosses
        // downward with p to its right subtracts one; a nonzero sum means inside under the nonzero
        // rule.
        if (a.y <= p.y) {
            if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++w;
        } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
            --w;
        }
    }
    return w;
}

int crossings(const std::vector<Point> &poly, Point p) {
    int c = 0;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point a = poly[i], b = poly[j];
        // The straddle test excludes horizontal edges, so the division never divides by zero; an
        // odd count means inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) ++c;
    }
    return c;
}

float distance_to_segment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // A zero-length segment is measured from a; otherwise p is projected onto the line and clamped
    // to the segment's ends.
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

bool inside_fill(const PaintedShape &shape, Point p) {
    int total = 0;
    for (const Subpath &sub : shape.subpaths) {
        // Subpaths of fewer than three points enclose nothing. Counts are summed across subpaths,
        // so an inner ring drawn in the opposite direction cancels the outer one and leaves a
        // hole.
        if (sub.points.size() < 3) continue;
        total += shape.even_odd ? crossings(sub.points, p) : winding(sub.points, p);
    }
    return shape.even_odd ? (total % 2) != 0 : total != 0;
}

bool on_stroke(const PaintedShape &shape, Point p) {
    // A hairline or a zero width still reaches a quarter unit, so samples can hit thin rings.
    const float reach = std::max(shape.stroke_width / 2, 0.25f);
    for (const Subpath &sub : shape.subpaths) {
        const size_t n = sub.points.size();
        for (size_t i = 0; i + 1 < n; ++i)
            if (distance_to_segment(p, sub.points[i], sub.points[i + 1]) <= reach) return true;
        // The closing segment is tested only for closed subpaths.
        if (sub.closed && n > 2 && distance_to_segment(p, sub.points[n - 1], sub.points[0]) <= reach) return true;
    }
    return false;
}

bool is_ink(const Paint &paint) { return paint.pattern || paint.lightness < kInkBelow; }

struct Cluster {
    Box box;
    std::vector<size_t> shapes;  // in drawing order
};

float side(const Box &b) { return std::max(b.width(), b.height()); }

Mark judge(const Cluster &cluster, const std::vector<PaintedShape> &shapes) {
    const Box &b = cluster.box;
    const float w = b.width() * kMiddle, h = b.height() * kMiddle;
    const Point c = b.centre();
    int inked = 0;
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
            // Points are spread evenly over the middle 60%: for a 10 × 10 box, a 6 × 6 square
            // around the centre, with each sample at the centre of one of 81 cells about 0.67
            // wide.
            const Point p{c.x - w / 2 + w * (i + 0.5f) / kSamples, c.y - h / 2 + h * (j + 0.5f) / kSamples};
            // The last shape drawn over the point decides its colour.
            for (auto k = cluster.shapes.rbegin(); k != cluster.shapes.rend(); ++k) {
                if (const Paint *paint = paint_at(shapes[*k], p)) {
                    if (is_ink(*paint)) ++inked;
                    break;
                }
            }
        }
    // A point that no shape paints counts as neither; 10 or more inked samples give filled, none
    // gives open, and 1 to 9 give unclear.
    if (inked >= kFilledFrom) return Mark::filled;
    return inked == 0 ? Mark::open : Mark::unclear;
}

}  // namespace

const Paint *paint_at(const PaintedShape &shape, Point p) {
    // Points outside the box widened by the stroke width are rejected before the costlier tests.
    if (p.x < shape.box.x0 - shape.stroke_width || p.x > shape.box.x1 + shape.stroke_width ||
        p.y < shape.box.y0 - shape.stroke_width || p.y > shape.box.y1 + shape.stroke_width)
        return nullptr;
    // The stroke is checked first because a stroke is painted over its own fill.
    if (shape.stroked && on_stroke(shape, p)) return &shape.stroke;
    if (shape.filled && inside_fill(shape, p)) return &shape.fill;
    return nullptr;
}

std::vector<OptionMark> option_marks(const std::vector<PaintedShape> &shapes) {
    // Clusters are found by the grid cell of their centre, so a page of many shapes stays linear.
    constexpr float kCell = kMaxMarkSide;
    auto cell_of = [](Point p) {
        // The x cell fills the upper 32 bits of the key and the y cell the lower 32.
        return (std::int64_t(std::floor(p.x / kCell)) << 32) ^ (std::int64_t(std::floor(p.y / kCell)) & 0xFFFFFFFF);
    };
    std::vector<Cluster> clusters;
    std::unordered_multimap<std::int64_t, size_t> by_cell;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Box &b = shapes[i].box;
        const Point c = b.centre();
        size_t found = clusters.size();
        // A shape joins the first cluster, found in the nine cells around its centre, whose centre
        // lies within a quarter of the larger side on both axes. A 10 × 10 ring centred at (105,
        // 205) and a 4 × 4 dot at (105.5, 205) join, since 0.5 ≤ 2.5.
        for (int dx = -1; dx <= 1 && found == clusters.size(); ++dx)
            for (int dy = -1; dy <= 1 && found == clusters.size(); ++dy) {
                auto range = by_cell.equal_range(cell_of({c.x + dx * kCell, c.y + dy * kCell}));
                for (auto it = range.first; it != range.second; ++it) {
                    const Box &cb = clusters[it->second].box;
                    const Point cc = cb.centre();
                    const float reach = kSameCentre * std::max(side(cb), side(b));
                    if (std::fabs(cc.x - c.x) <= reach && std::fabs(cc.y - c.y) <= reach) {
                        found = it->second;
                        break;
                    }
                }
            }
        if (found == clusters.size()) {
            clusters.push_back({b, {i}});
            // A cluster is indexed only under the cell of its first shape's centre; later members
            // widen its box but do not change its entry.
            by_cell.emplace(cell_of(c), found);
        } else {
            Cluster &cl = clusters[found];
            cl.shapes.push_back(i);
            cl.box = {std::min(cl.box.x0, b.x0), std::min(cl.box.y0, b.y0), std::max(cl.box.x1, b.x1),
                      std::max(cl.box.y1, b.y1)};
        }
    }
    std::vector<OptionMark> marks;
    for (const Cluster &cl : clusters) {
        const float w = cl.box.width(), h = cl.box.height();
        // Only clusters within the side limits, whose longer side is at most kMaxMarkAspect times
        // the shorter, become marks, in the order the clusters were created.
        const bool mark_sized = std::min(w, h) >= kMinMarkSide && std::max(w, h) <= kMaxMarkSide &&
                                std::max(w, h) <= kMaxMarkAspect * std::min(w, h);
        if (mark_sized) marks.push_back({cl.box, judge(cl, shapes)});
    }
    return marks;
}

}  // namespace bw

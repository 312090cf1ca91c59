#pragma once
// The small shapes a page paints: the rings, dots, boxes and ticks among which option marks are
// found. Follows the path operators of the content (m l c v y h re, painted by S s f F f* B B* b
// b*, or ended by n) in page space; shapes larger than a mark, or thinner than any part of one, are
// not kept.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

#include "pdf_text/graphics_state.h"

namespace bw {

struct Point {
    float x = 0, y = 0;
};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // page space, y up
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Point centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

struct Subpath {
    std::vector<Point> points;  // curves flattened into lines
    bool closed = false;
};

struct PaintedShape {
    Box box;
    std::vector<Subpath> subpaths;
    bool filled = false;
    bool even_odd = false;  // the fill rule: even-odd, else non-zero winding
    Paint fill;
    bool stroked = false;
    float stroke_width = 0;  // page space
    Paint stroke;
};

// The sides of a shape that may be part of an option mark (its ring, face, dot or tick), in
// points on the page; and of a whole mark, with how far from square it may be.
inline constexpr float kMinPartSide = 0.5f;
inline constexpr float kMinMarkSide = 6.0f;
inline constexpr float kMaxMarkSide = 30.0f;
inline constexpr float kMaxMarkAspect = 1.6f;

// Bounds on what one page may make the reader hold.
inline constexpr size_t kMaxPathPoints = size_t(1) << 14;  // a longer path is no mark
inline constexpr size_t kMaxPageShapes = size_t(1) << 14;  // more kept shapes: the page's marks are not read
inline constexpr size_t kMaxPagePoints = size_t(1) << 20;  // ... and more points in them
// Where on a page a mark may lie: far beyond any page, a shape is the work of a broken matrix.
inline constexpr float kMaxCoordinate = 1e6f;

class ShapeCollector {
public:
    explicit ShapeCollector(const GraphicsStack &graphics) : graphics_(graphics) {}

    // One content operator with the operands that came before it.
    void apply(const std::string &op, std::vector<QPDFObjectHandle> &operands);

    // Whether the page held more candidate shapes than kMaxPageShapes, or more points in them than
    // kMaxPagePoints (then none are kept).
    bool overflowed() const { return overflowed_; }
    std::vector<PaintedShape> take_shapes() { return std::move(shapes_); }

private:
    Point to_page(float x, float y) const;
    void add_point(Point p);
    void paint(bool fill, bool even_odd, bool stroke);

    const GraphicsStack &graphics_;
    std::vector<Subpath> path_;
    size_t path_points_ = 0;
    bool path_too_long_ = false;
    Point current_{};  // current point, user space
    Point start_{};    // start of the current subpath, user space
    bool overflowed_ = false;
    size_t kept_points_ = 0;
    std::vector<PaintedShape> shapes_;
};

}  // namespace bw

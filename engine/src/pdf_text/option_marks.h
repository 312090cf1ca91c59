#pragma once
// Option marks among the shapes a page paints: the ring or box drawn before each option of a
// printed form, with the dot, fill or tick of a chosen one inside. A mark is filled when its middle
// ends up painted dark, open when nothing dark is painted there, and unclear in between.
#include <vector>

#include "pdf_text/painted_shapes.h"

namespace bw {

enum class Mark { none, open, filled, unclear };

struct OptionMark {
    Box box;
    Mark state = Mark::open;
};

// A colour darker than this (or a pattern) counts as ink; lighter ones are the paper or a
// control's white or grey face.
inline constexpr float kInkBelow = 0.75f;

// Shapes drawn around one centre (a ring, its face, its dot) make one mark when together they are
// of a mark's size and about square. In drawing order of their first shape.
std::vector<OptionMark> option_marks(const std::vector<PaintedShape> &shapes);

// Whether the point lies inside the shape's filled area (by its fill rule) or on its stroke.
// Gives the paint that covers it there, or nullptr.
const Paint *paint_at(const PaintedShape &shape, Point p);

}  // namespace bw

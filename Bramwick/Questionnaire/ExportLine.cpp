/*
 * Compares the type settings of export lines with tolerances, so that small differences in size or
 * grey still count as the same setting.
 */
#include "Questionnaire/ExportLine.h"

#include <cmath>

namespace {
constexpr double kSizeTolerance = 0.3;        // points
constexpr double kLightnessTolerance = 0.15;  // a grey and black differ by more
}  // namespace

bool sameStyle(const LineStyle &a, const LineStyle &b) {
    return a.bold == b.bold && std::fabs(a.size - b.size) <= kSizeTolerance &&
           std::fabs(a.lightness - b.lightness) <= kLightnessTolerance;
}

// For a 12 pt black heading, an 11.6 pt line is subordinate because 11.6 < 11.7, but an 11.8 pt
// line in the same colour is not. A bold line is never subordinate.
bool subordinateTo(const LineStyle &line, const LineStyle &heading) {
    if (line.bold) return false;
    return line.size < heading.size - kSizeTolerance || line.lightness > heading.lightness + kLightnessTolerance;
}

/*
 * Small statistics over arrays of durations and TTL bytes, plus the rounding for reported figures.
 * The functions hold no state and differ in what an empty array gives.
 */
#include "net/diagnostics/MathHelpers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace NetworkDiagnostics {

double MathHelpers::Max(std::span<const double> values) {
    if (values.empty()) return 0;
    // Starts from lowest(), as min() is the smallest positive normal double and would hide
    // negative values.
    double max = std::numeric_limits<double>::lowest();
    // A NaN compares false and is passed over.
    for (double v : values) max = std::max(max, v);
    return max;
}

double MathHelpers::Min(std::span<const double> values) {
    double min = std::numeric_limits<double>::max();
    for (double v : values) min = std::min(min, v);
    return min;
}

double MathHelpers::Sum(std::span<const double> values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
}

std::uint8_t MathHelpers::Max(std::span<const std::uint8_t> values) {
    std::uint8_t max = 0;
    for (auto v : values) max = std::max(max, v);
    return max;
}

std::uint8_t MathHelpers::Min(std::span<const std::uint8_t> values) {
    if (values.empty()) return 0;
    std::uint8_t min = 255;
    for (auto v : values) min = std::min(min, v);
    return min;
}

double MathHelpers::Average(std::span<const std::uint8_t> values) {
    if (values.empty()) return 0;
    // Summed as double, so many bytes cannot overflow.
    double sum = 0;
    for (auto v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// 0.375 becomes 37.5, then the even 38, and gives 0.38.
double MathHelpers::RoundTwoDecimals(double value) {
    // roundeven is not in C++20; nearbyint rounds halves to even in the
    // default rounding mode, which nothing here changes.
    return std::nearbyint(value * 100) / 100;
}

}  // namespace NetworkDiagnostics

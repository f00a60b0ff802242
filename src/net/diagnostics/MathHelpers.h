#pragma once

#include <cstdint>
#include <span>

namespace NetworkDiagnostics {

class MathHelpers {
public:
    // An empty array gives 0 (Max, Sum) or the largest finite double (Min).
    static double Max(std::span<const double> values);
    static double Min(std::span<const double> values);
    static double Sum(std::span<const double> values);
    // An empty array gives 0.
    static std::uint8_t Max(std::span<const std::uint8_t> values);
    static std::uint8_t Min(std::span<const std::uint8_t> values);
    static double Average(std::span<const std::uint8_t> values);

    // Two decimals, halves to the even neighbour: 0.125 gives 0.12.
    static double RoundTwoDecimals(double value);
};

}  // namespace NetworkDiagnostics

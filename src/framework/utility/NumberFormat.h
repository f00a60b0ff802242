#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework::Utility {

// Culture-invariant number formatting by specifier: "D"/"D4" (decimal with a
// minimum digit count), "X"/"x" (hexadecimal; negative values in their
// two's complement), "F2" (fixed point), "N" (grouped with ","), "G" and the
// empty specifier (integers plainly, floating point in its shortest
// round-trip form), and custom patterns of "0", "#", ".", ",", "%", quoted
// literals and ";" sections (as in "00" or "#,##0.00"). A standard letter a
// type does not support, or a precision above 99, raises FormatException.
// Reading is as culture-invariant: white space around the number and a sign
// in front are allowed; anything else raises FormatException.
class NumberFormat {
public:
    // `bits` is the width of the original type (used by "X" for negatives).
    static void AppendSigned(std::string& out, std::int64_t value, int bits, std::string_view specifier);
    static void AppendUnsigned(std::string& out, std::uint64_t value, std::string_view specifier);
    static void AppendDouble(std::string& out, double value, std::string_view specifier);
    static void AppendFloat(std::string& out, float value, std::string_view specifier);

    // Decimal digits only; a value outside int raises FormatException too.
    static int ParseInt(std::string_view text);
    // "." as decimal point, "," between digits of the integral part, an
    // exponent, "Infinity" and "NaN" in any case. Too large for a float is
    // infinity, too small is zero.
    static float ParseFloat(std::string_view text);
};

}  // namespace Framework::Utility

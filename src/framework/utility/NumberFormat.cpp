/*
 * Formats integers and floating-point numbers by a specifier, and parses text into int and float.
 * Formatting first asks ParseStandard whether the specifier is a letter with an optional
 * precision; if not, the number becomes a Decimal and is rounded and laid out by a custom pattern.
 * Output is appended to the caller's string, and rejected specifiers or input throw
 * FormatException. Parsing trims the text, takes one sign and then checks the remaining characters
 * itself before converting. No state is kept between calls.
 */
#include "framework/utility/NumberFormat.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace Framework::Utility {

namespace {

constexpr const char* kBadSpecifier = "Format specifier was invalid.";
// Significant digits of the platform's custom patterns and of the point where
// the general form turns to scientific notation.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;
// Used when F or N is written without a precision.
constexpr int kDefaultDecimals = 2;
// Besides limiting padding, this sizes the stack buffer in AppendFixedFloating, so the two must
// stay tied together.
constexpr int kMaxPrecision = 99;

// A letter of 0 stands for an empty specifier, which the formatters treat as the general form.
struct Standard {
    char letter = 0;
    int precision = -1;  // none written
};

// A standard specifier is one letter and at most nine digits; anything else
// is a custom pattern.
bool ParseStandard(std::string_view specifier, Standard& out) {
    // Success with the defaults untouched: letter 0 and precision -1.
    if (specifier.empty()) return true;
    const char first = specifier.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return false;
    // At most nine digits follow the letter, so the accumulation below stays under 10^9 and cannot
    // overflow an int.
    if (specifier.size() > 10) return false;
    int precision = 0;
    for (char c : specifier.substr(1)) {
        // A later character that is no digit makes the whole text a custom pattern, so "N2" is
        // standard while "N2x" is not.
        if (c < '0' || c > '9') return false;
        precision = precision * 10 + (c - '0');
    }
    // Formats can come from translated texts: a precision of millions of
    // digits would be a way to exhaust memory.
    if (precision > kMaxPrecision) throw FormatException(kBadSpecifier);
    out.letter = first;
    out.precision = specifier.size() > 1 ? precision : -1;
    return true;
}

// value = 0.digits * 10^scale; digits carry no leading or trailing zeros and
// are empty for zero.
struct Decimal {
    // 1250 is held as "125" with scale 4, and 0.00125 as "125" with scale -2.
    std::string digits;
    int scale = 0;
    bool negative = false;

    bool IsZero() const noexcept { return digits.empty(); }
    void Normalize() {
        std::size_t lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
            scale = 0;
            return;
        }
        // Each leading zero removed lowers the scale by one: "00125" with scale 3 becomes "125"
        // with scale 1. Trailing zeros can go without a change, because the scale counts from the
        // left.
        digits.erase(0, lead);
        scale -= static_cast<int>(lead);
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    // Keeps `count` leading digits, rounding half up on the digit text.
    void RoundTo(int count) {
        if (count >= static_cast<int>(digits.size())) return;
        // A negative count means the rounding position lies at least one place left of the first
        // digit, so the value is below half a unit there and becomes zero.
        if (count < 0) {
            digits.clear();
            scale = 0;
            return;
        }
        // A count of zero is valid and looks at the first digit: 0.7 rounded to no digits leaves
        // the text empty, and the carry below then makes it 1.
        const bool up = digits[static_cast<std::size_t>(count)] >= '5';
        digits.resize(static_cast<std::size_t>(count));
        if (up) {
            int i = count - 1;
            // The carry runs left through nines. "1995" kept to three digits goes from "199" to
            // "200"; "996" kept to two goes from "99" to "00", gets a leading 1 and a scale one
            // higher.
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++scale;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
        // Rounding can leave trailing zeros, such as "200"; this brings back the form that IsZero
        // and the digit counts rely on.
        Normalize();
    }
    char DigitAt(int index) const noexcept {
        // Positions outside the stored digits read as zero. For 0.05, held as "5" with scale -1,
        // index -1 gives the zero after the point and index 0 gives the 5.
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0';
    }
    // "125" yields "12500" at scale 5 and "12" at scale 2. A value below 1 yields an empty string,
    // not "0".
    std::string IntegerDigits() const {
        if (scale <= 0) return {};
        std::string result = digits.substr(0, static_cast<std::size_t>(std::min<int>(scale, static_cast<int>(digits.size()))));
        result.append(static_cast<std::size_t>(std::max<int>(0, scale - static_cast<int>(digits.size()))), '0');
        return result;
    }
};

Decimal FromUnsigned(std::uint64_t magnitude, bool negative) {
    std::array<char, 24> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
    Decimal d;
    d.digits.assign(buffer.data(), end);
    // The scale must be taken before Normalize strips trailing zeros: 1200 ends as "12" with scale
    // 4.
    d.scale = static_cast<int>(d.digits.size());
    d.negative = negative;
    d.Normalize();
    return d;
}

// Parses to_chars output in scientific form ("1.25e-03").
Decimal FromScientific(std::string_view text, bool negative) {
    Decimal d;
    d.negative = negative;
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') d.digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    // std::from_chars does not accept a leading plus sign, which to_chars writes for exponents of
    // zero and above.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // Scientific form has one digit before the point, while Decimal has none, hence the extra one:
    // "1.25e-03" becomes "125" with scale -2.
    d.scale = exponent + 1;
    d.Normalize();
    return d;
}

Decimal Significant(double value, int digits, bool negative) {
    std::array<char, 64> buffer{};
    // The precision of scientific form counts digits after the point, so 15 significant digits ask
    // for 14. The sign travels separately, which is why the absolute value is converted.
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                             std::chars_format::scientific, std::max(digits, 1) - 1).ptr;
    return FromScientific(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())), negative);
}

void AppendGrouped(std::string& out, std::string_view digits) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out.push_back(digits[i]);
        // Commas are placed by the number of digits still to come: in 1234567 one follows the 1,
        // with six left, and one follows the 4, with three left.
        const std::size_t fromRight = digits.size() - i - 1;
        if (fromRight > 0 && fromRight % 3 == 0) out.push_back(',');
    }
}

// The general form: plain unless the exponent is past `maxDigits` or below
// -5, then "d.dddE+XX". `digits` carry no leading or trailing zeros; value =
// 0.digits * 10^scale.
void AppendGeneral(std::string& out, std::string_view digits, int scale, bool negative, int maxDigits) {
    // The sign goes out before the zero test, so a floating-point negative zero prints as "-0".
    if (negative) out.push_back('-');
    if (digits.empty()) {
        out.push_back('0');
        return;
    }
    int point = scale;
    // The point position is one more than the exponent. 0.0001 has scale -3 and stays plain;
    // 0.00001 has scale -4 and prints as "1E-05".
    const bool scientific = point > maxDigits || point < -3;
    if (scientific) point = 1;
    const int count = static_cast<int>(digits.size());
    if (point > 0) {
        out.append(digits.substr(0, static_cast<std::size_t>(std::min(point, count))));
        // Restores zeros that normalizing removed: "12" with scale 4 prints as "1200".
        if (point > count) out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.push_back('0');
    }
    if (count > point) {
        out.push_back('.');
        // Zeros between the point and the first digit: "125" with scale -2 prints as "0.00125".
        if (point < 0) out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits.substr(static_cast<std::size_t>(std::max(point, 0))));
    }
    if (!scientific) return;
    const int exponent = scale - 1;
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    std::array<char, 8> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(exponent)).ptr;
    // The exponent is padded to at least two digits, while three-digit exponents are written in
    // full.
    if (end - buffer.data() < 2) out.push_back('0');
    out.append(buffer.data(), end);
}

void AppendGeneral(std::string& out, const Decimal& d, int maxDigits) {
    AppendGeneral(out, d.digits, d.scale, d.negative, maxDigits);
}

// The shortest round-trip digits straight from the conversion, without the
// general Decimal (the hot path of plain "{0}").
template <class F>
void AppendShortest(std::string& out, F value, int generalDigits) {
    std::array<char, 48> buffer{};
    // Without a precision, to_chars gives the fewest digits that read back to the same value of
    // type F. A float must therefore arrive as a float: 0.1f gives "0.1", but widened to double it
    // would give a long tail.
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                             std::chars_format::scientific).ptr;
    std::array<char, 24> digits{};
    std::size_t count = 0;
    const char* p = buffer.data();
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') digits[count++] = *p;
    }
    int exponent = 0;
    const char* exp = p + 1;
    if (exp != end && *exp == '+') ++exp;
    std::from_chars(exp, end, exponent);
    while (count > 0 && digits[count - 1] == '0') --count;
    const std::string_view view(digits.data(), count);
    // Zero arrives as a single "0", which the trimming removes, so its scale is set to 0 here.
    const int scale = count == 0 ? 0 : exponent + 1;
    // The limit grows with the digits actually needed. 1234567890123456 as a double has 16 digits
    // and stays plain, while 1e15 has one digit and a scale of 16, past the limit of 15, and
    // prints as "1E+15".
    AppendGeneral(out, view, scale, std::signbit(value), std::max(static_cast<int>(count), generalDigits));
}

// ---- custom patterns ----

std::vector<std::string_view> SplitSections(std::string_view pattern) {
    // Cuts a pattern at semicolons outside quotes and escapes: "0.0;(0.0);none" gives three
    // sections. The result has at least one section, possibly empty, so index 0 can be used
    // without a check.
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            // Skips the escaped character, so an escaped semicolon or quote has no effect on the
            // split.
            ++i;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
            // After two semicolons the rest belongs to the third section, further semicolons
            // included.
            if (sections.size() == 2) break;
        }
    }
    sections.push_back(pattern.substr(std::min(start, pattern.size())));
    return sections;
}

// Counts gathered before any output, because the first placeholder must already know how many
// follow it. "#,##0.00" gives four integer placeholders, firstZero 3, two fraction placeholders,
// lastFractionZero 2 and grouping.
struct PatternInfo {
    int integerPlaceholders = 0;
    int firstZero = -1;  // index among the integer placeholders
    int fractionPlaceholders = 0;
    int lastFractionZero = 0;  // fraction digits that must print
    bool grouping = false;
    int scaleShift = 0;  // percent signs and scaling commas
};

PatternInfo ScanPattern(std::string_view section) {
    PatternInfo info;
    bool afterPoint = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
        case '\'':
        case '"': {
            std::size_t close = section.find(c, i + 1);
            // An unclosed quote makes the rest of the section literal. RenderPattern skips quotes
            // and escapes in the same way, and the two must agree or the counts would not match
            // the placeholders printed.
            i = close == std::string_view::npos ? section.size() : close;
            break;
        }
        case '\\':
            ++i;
            break;
        case '0':
        case '#':
            if (afterPoint) {
                ++info.fractionPlaceholders;
                if (c == '0') info.lastFractionZero = info.fractionPlaceholders;
            } else {
                if (c == '0' && info.firstZero < 0) info.firstZero = info.integerPlaceholders;
                ++info.integerPlaceholders;
            }
            break;
        case '.':
            afterPoint = true;
            break;
        case ',':
            if (!afterPoint && info.integerPlaceholders > 0) {
                // A comma directly before a placeholder turns on grouping; otherwise it divides by
                // a thousand. "0,," shifts by -6, so 1234567 prints as 1.
                const char next = i + 1 < section.size() ? section[i + 1] : '\0';
                if (next == '0' || next == '#') info.grouping = true;
                else info.scaleShift -= 3;
            }
            break;
        case '%':
            // Multiplies by a hundred by moving the scale; the sign itself is printed later as
            // ordinary text, so 0.25 with "0%" gives "25%".
            info.scaleShift += 2;
            break;
        default:
            break;
        }
    }
    return info;
}

void RenderPattern(std::string& out, std::string_view section, const PatternInfo& info, const Decimal& d, bool sign) {
    if (sign) out.push_back('-');
    std::string whole = d.IntegerDigits();
    // From the first '0' onward the integer placeholders must print: "#00" requires two digits, so
    // 5 becomes "05".
    const int minimum = info.firstZero < 0 ? 0 : info.integerPlaceholders - info.firstZero;
    if (static_cast<int>(whole.size()) < minimum) whole.insert(0, static_cast<std::size_t>(minimum) - whole.size(), '0');
    const int n = static_cast<int>(whole.size());
    // Digits beyond the placeholders; negative when there are fewer digits than placeholders.
    const int extra = n - info.integerPlaceholders;
    const int significantFraction = d.IsZero() ? 0 : std::max(0, static_cast<int>(d.digits.size()) - d.scale);
    // Zeros in the pattern force digits and '#' allows them: with "0.0##", 1.25 prints two
    // fraction digits and 1 prints one, as "1.0".
    const int fractionToPrint =
        std::max(info.lastFractionZero, std::min(significantFraction, info.fractionPlaceholders));

    int integerIndex = 0;
    int fractionIndex = 0;
    bool afterPoint = false;
    auto emitDigit = [&](int i) {
        out.push_back(whole[static_cast<std::size_t>(i)]);
        const int fromRight = n - i - 1;
        // Grouping depends on the distance from the last integer digit, not on where the comma
        // stands in the pattern.
        if (info.grouping && fromRight > 0 && fromRight % 3 == 0) out.push_back(',');
    };
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
        case '\'':
        case '"': {
            std::size_t close = section.find(c, i + 1);
            std::size_t stop = close == std::string_view::npos ? section.size() : close;
            out.append(section.substr(i + 1, stop - i - 1));
            i = stop;
            break;
        }
        case '\\':
            if (i + 1 < section.size()) out.push_back(section[++i]);
            break;
        case '0':
        case '#':
            if (afterPoint) {
                if (fractionIndex < fractionToPrint) out.push_back(d.DigitAt(d.scale + fractionIndex));
                ++fractionIndex;
            } else {
                // The first placeholder also prints the surplus digits: 1234 with "00" has extra =
                // 2, so the first writes "123" and the second "4". For 5 with "###", extra is -2,
                // and the first two write nothing.
                const int to = integerIndex + extra + 1;
                const int from = integerIndex == 0 ? 0 : to - 1;
                for (int k = std::max(from, 0); k < to; ++k) emitDigit(k);
                ++integerIndex;
            }
            break;
        case '.':
            // The first point appears only when a fraction digit follows, so "0.##" prints 5
            // without a point. Later points are plain text.
            if (!afterPoint && fractionToPrint > 0) out.push_back('.');
            else if (afterPoint) out.push_back('.');
            afterPoint = true;
            break;
        case ',':
            // Before the point, a comma in a pattern with integer placeholders was already handled
            // by ScanPattern and is not printed.
            if (afterPoint || info.integerPlaceholders == 0) out.push_back(',');
            break;
        default:
            out.push_back(c);
            break;
        }
    }
}

// `value` holds the number's digits (exact, or rounded to the platform's
// significant digits for floating point).
void AppendCustom(std::string& out, Decimal value, std::string_view pattern) {
    const auto sections = SplitSections(pattern);
    std::size_t chosen = 0;
    // An empty second section does not count, and negative numbers then use the first one.
    if (value.negative && sections.size() >= 2 && !sections[1].empty()) chosen = 1;
    auto render = [&](std::size_t index, Decimal d) {
        const std::string_view section = sections[index];
        const PatternInfo info = ScanPattern(section);
        // Zero must keep scale 0, or the digit count passed to RoundTo would no longer fit it.
        if (!d.IsZero()) d.scale += info.scaleShift;
        // The digits before the point plus the fraction placeholders are kept: 1.256 with "0.00"
        // keeps 1 + 2 digits and becomes 1.26.
        d.RoundTo(d.scale + info.fractionPlaceholders);
        // Tested after rounding, so 0.001 with "0.0;-0.0;none" also prints "none". Nothing has
        // been written at this point, which lets the caller start again with the third section.
        if (d.IsZero() && sections.size() >= 3 && index != 2) return false;
        // The minus is added for the first section only; the second brings its own marking, as in
        // "0;(0)", which prints -5 as "(5)".
        RenderPattern(out, section, info, d, index == 0 && d.negative && !d.IsZero());
        return true;
    };
    // The second call starts from the unrounded value, since the third section has its own scaling
    // and precision. It cannot return false for index 2.
    if (!render(chosen, value)) render(2, value);
}

void AppendHex(std::string& out, std::uint64_t value, char letter, int precision) {
    std::array<char, 24> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16).ptr;
    const std::size_t length = static_cast<std::size_t>(end - buffer.data());
    if (precision > static_cast<int>(length)) out.append(static_cast<std::size_t>(precision) - length, '0');
    for (char* p = buffer.data(); p != end; ++p) {
        // to_chars writes lower-case hexadecimal, so the letters are raised for 'X' only.
        out.push_back(letter == 'X' && *p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p);
    }
}

void AppendInteger(std::string& out, bool negative, std::uint64_t magnitude, std::uint64_t hexBits,
                   std::string_view specifier) {
    // Decimal forms use the sign and the magnitude; hexadecimal uses hexBits, the two's complement
    // pattern already cut to the type's width.
    Standard standard;
    if (!ParseStandard(specifier, standard)) {
        AppendCustom(out, FromUnsigned(magnitude, negative), specifier);
        return;
    }
    std::array<char, 24> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
    const std::string_view digits(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    switch (standard.letter) {
    case 0:
    case 'G':
    case 'g':
        // Rounding is needed only when fewer digits are asked for than exist: "G2" on 1234 gives
        // "1.2E+03". Without a precision, or with zero, the number is written in full.
        if (standard.precision > 0 && standard.precision < static_cast<int>(digits.size())) {
            Decimal rounded = FromUnsigned(magnitude, negative);
            rounded.RoundTo(standard.precision);
            AppendGeneral(out, rounded, standard.precision);
            return;
        }
        if (negative) out.push_back('-');
        out += digits;
        return;
    case 'D':
    case 'd':
        if (negative) out.push_back('-');
        // The precision counts digits without the sign, so "D5" turns -42 into "-00042".
        if (standard.precision > static_cast<int>(digits.size())) {
            out.append(static_cast<std::size_t>(standard.precision) - digits.size(), '0');
        }
        out += digits;
        return;
    case 'X':
    case 'x':
        AppendHex(out, hexBits, standard.letter, standard.precision);
        return;
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
        if (negative) out.push_back('-');
        if (standard.letter == 'N' || standard.letter == 'n') AppendGrouped(out, digits);
        else out += digits;
        const int decimals = standard.precision < 0 ? kDefaultDecimals : standard.precision;
        // An integer has no fraction, so the decimals are plain zeros: "N2" on 1234567 gives
        // "1,234,567.00".
        if (decimals > 0) {
            out.push_back('.');
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return;
    }
    default:
        throw FormatException(kBadSpecifier);
    }
}

// "F" and "N" on floating point: correctly rounded to `decimals` places.
void AppendFixedFloating(std::string& out, double value, int decimals, bool grouped) {
    // Sign, 309 integer digits of the largest double, point, decimals.
    std::array<char, 2 + 309 + kMaxPrecision + 8> buffer;
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals).ptr;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if (!grouped) {
        out.append(text);
        return;
    }
    // The sign must go first, because AppendGrouped counts every character: "-123456" would come
    // out as "-,123,456".
    if (!text.empty() && text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    // With zero decimals there is no point; find then returns npos, and the whole text is grouped
    // as the integer part.
    const std::size_t dot = text.find('.');
    AppendGrouped(out, text.substr(0, dot));
    if (dot != std::string_view::npos) out.append(text.substr(dot));
}

bool AppendNonFinite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

template <class F>
void AppendFloating(std::string& out, F value, std::string_view specifier, int generalDigits) {
    Standard standard;
    const bool isStandard = ParseStandard(specifier, standard);
    if (isStandard && standard.letter != 0) {
        // Letters are checked before the value is looked at, so an unsupported one such as 'D' or
        // 'X' throws even for NaN.
        switch (standard.letter) {
        case 'G':
        case 'g':
        case 'R':
        case 'r':
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            break;
        default:
            throw FormatException(kBadSpecifier);
        }
    }
    // Must precede the digit conversions, which expect a finite number. Infinity and NaN ignore
    // patterns and precision.
    if (AppendNonFinite(out, static_cast<double>(value))) return;
    if (!isStandard) {
        // Limiting the digits hides binary noise: 0.1f cut to seven digits is exactly "1" with
        // scale 0, so a long pattern does not show the tail of the widened double.
        AppendCustom(out, Significant(static_cast<double>(value), generalDigits, std::signbit(value)), specifier);
        return;
    }
    switch (standard.letter) {
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
        AppendFixedFloating(out, static_cast<double>(value),
                            standard.precision < 0 ? kDefaultDecimals : standard.precision,
                            standard.letter == 'N' || standard.letter == 'n');
        return;
    }
    case 'G':
    case 'g':
        // "G3" on 1234.5 gives "1.23E+03". "G" and "G0" fall through to the shortest form, which
        // 'R' uses whatever its precision.
        if (standard.precision > 0) {
            AppendGeneral(out, Significant(static_cast<double>(value), standard.precision, std::signbit(value)),
                          standard.precision);
            return;
        }
        [[fallthrough]];
    default:
        AppendShortest(out, value, generalDigits);
        return;
    }
}

// ---- reading ----

constexpr const char* kBadFormat = "Input string was not in a correct format.";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes a leading "+" or "-"; true for "-".
bool TakeSign(std::string_view& text) {
    // Without a sign the view stays as it is. One sign at most is removed, so a second one reaches
    // the caller's digit checks and is rejected there.
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters by hand, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

void NumberFormat::AppendSigned(std::string& out, std::int64_t value, int bits, std::string_view specifier) {
    // Shifting a 64-bit value by 64 is undefined, so full width has its own case. For bits = 8 the
    // mask is 0xFF, and -1 prints as "FF" under "X".
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    const bool negative = value < 0;
    // Negating after the cast to unsigned is defined for the smallest value too, whose magnitude
    // 2^63 does not fit a signed 64-bit integer.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    AppendInteger(out, negative, magnitude, static_cast<std::uint64_t>(value) & mask, specifier);
}

void NumberFormat::AppendUnsigned(std::string& out, std::uint64_t value, std::string_view specifier) {
    AppendInteger(out, false, value, value, specifier);
}

void NumberFormat::AppendDouble(std::string& out, double value, std::string_view specifier) {
    AppendFloating(out, value, specifier, kDoubleDigits);
}

void NumberFormat::AppendFloat(std::string& out, float value, std::string_view specifier) {
    AppendFloating(out, value, specifier, kFloatDigits);
}

int NumberFormat::ParseInt(std::string_view text) {
    std::string_view rest = Trim(text);
    const bool negative = TakeSign(rest);
    // Catches blank text as well as a sign with nothing after it.
    if (rest.empty()) throw FormatException(kBadFormat);
    std::int64_t magnitude = 0;
    // 2^31 is the magnitude of the smallest int; the range check below accepts it only with a
    // minus sign.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    bool overflow = false;
    for (char c : rest) {
        if (!IsDigit(c)) throw FormatException(kBadFormat);
        // Accumulation stops once the limit is passed, so a long input cannot overflow the 64-bit
        // value. The loop still checks the remaining characters, so a bad one is reported as a
        // format error and not as a range error.
        if (!overflow) {
            magnitude = magnitude * 10 + (c - '0');
            overflow = magnitude > kLimit;
        }
    }
    if (overflow || (!negative && magnitude == kLimit)) {
        throw FormatException("Value was either too large or too small for an Int32.");
    }
    // Negation happens in 64 bits, where -2^31 can be formed without overflow.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

float NumberFormat::ParseFloat(std::string_view text) {
    std::string_view rest = Trim(text);
    const bool negative = TakeSign(rest);
    if (EqualsIgnoreCase(rest, "Infinity")) {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // A sign before NaN is accepted and has no effect.
    if (EqualsIgnoreCase(rest, "NaN")) return std::numeric_limits<float>::quiet_NaN();

    std::string integral;
    std::string fraction;
    std::size_t i = 0;
    bool point = false;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsDigit(c)) {
            (point ? fraction : integral).push_back(c);
        } else if (c == '.' && !point) {
            // A second point is not taken here; it ends the loop and is rejected as leftover text
            // below.
            point = true;
        } else if (c == ',' && !point && !integral.empty()) {
            // A group separator: carries no value.
        } else {
            break;
        }
    }
    // ".5" and "5." pass because one side has digits; a lone point or empty text does not.
    if (integral.empty() && fraction.empty()) throw FormatException(kBadFormat);

    std::string exponent;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        std::size_t j = i + 1;
        std::string sign;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) sign = rest[j++];
        const std::size_t digits = j;
        while (j < rest.size() && IsDigit(rest[j])) ++j;
        // The exponent counts only when a digit follows. In "1e" or "1e+" the index stays on the
        // letter, and the leftover check then throws.
        if (j > digits) {
            exponent = sign + std::string(rest.substr(digits, j - digits));
            i = j;
        }
    }
    if (i != rest.size()) throw FormatException(kBadFormat);

    // Rebuilds the number in the form std::from_chars accepts, without a leading plus or group
    // separators: "+1,234.5" becomes "1234.5" and ".5" becomes "0.5".
    std::string clean = (negative ? "-" : "") + (integral.empty() ? "0" : integral);
    if (!fraction.empty()) clean += "." + fraction;
    if (!exponent.empty()) clean += "e" + exponent;
    float value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // std::from_chars leaves the value unchanged for both overflow and underflow and reports the
    // same error, so the direction has to be worked out from the text.
    if (error == std::errc::result_out_of_range) {
        // Too large for a float is infinity, too small is zero. The decimal
        // exponent of the leading digit tells which, also for exponents
        // beyond any range.
        const std::size_t lead = integral.find_first_not_of('0');
        // Uses the scale convention of Decimal: "123" gives 3, and "0.001" gives -2 from the two
        // zeros after the point.
        std::int64_t magnitude = lead != std::string::npos
                                     ? static_cast<std::int64_t>(integral.size() - lead)
                                     : -static_cast<std::int64_t>(fraction.find_first_not_of('0'));
        const bool exponentNegative = !exponent.empty() && exponent.front() == '-';
        const std::string_view exponentDigits = std::string_view(exponent).substr(
            !exponent.empty() && (exponent.front() == '-' || exponent.front() == '+') ? 1 : 0);
        // An exponent of more than six digits is not converted; its sign alone decides the
        // direction.
        const bool huge = exponentDigits.size() > 6;
        std::int64_t e = 0;
        if (!huge) std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), e);
        // "1e50" gives 1 + 50 = 51 and becomes infinity; "0.001e-50" gives -2 - 50 = -52 and
        // becomes zero.
        const bool large = huge ? !exponentNegative : magnitude + (exponentNegative ? -e : e) > 0;
        const float result = large ? std::numeric_limits<float>::infinity() : 0.0f;
        // A negative input that is too small yields negative zero.
        return negative ? -result : result;
    }
    if (error != std::errc() || end != clean.data() + clean.size()) throw FormatException(kBadFormat);
    return value;
}

}  // namespace Framework::Utility

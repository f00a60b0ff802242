/*
 * Vets HTTP header names and values and turns a failed check into an error text. CheckHeader looks
 * for line breaks and NUL first, then holds the name to the token grammar; HeaderError takes the
 * problem it found and words it, with the name escaped.
 */
#include "platform/http/HttpHeaders.h"

#include "framework/utility/Text.h"

#include <algorithm>
#include <cstdio>

namespace Http {

namespace {

bool HasForbiddenCharacter(std::string_view text) noexcept {
    // The explicit length keeps the NUL in the set: built from the pointer alone, the view would
    // end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsTokenCharacter(unsigned char c) noexcept {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61), so one range covers both cases.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Control bytes as \xNN, so an error text never carries a line break.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out.push_back(ch);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
    }
    return out;
}

}  // namespace

bool IsToken(std::string_view text) noexcept {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsTokenCharacter(static_cast<unsigned char>(c)); });
}

HeaderProblem CheckHeader(std::string_view name, std::string_view value) noexcept {
    // Comes before the token test, which a CR in the name would also fail, so that such a name is
    // reported as ForbiddenCharacter.
    if (HasForbiddenCharacter(name) || HasForbiddenCharacter(value)) return HeaderProblem::ForbiddenCharacter;
    if (!IsToken(name)) return HeaderProblem::InvalidName;
    return HeaderProblem::None;
}

std::string HeaderError(std::string_view name, HeaderProblem problem) {
    const std::string printable = Printable(name);
    switch (problem) {
        case HeaderProblem::ForbiddenCharacter:
            return Framework::Utility::Text::Format("The header '{0}' contains a line break or a NUL character.",
                                                    printable);
        case HeaderProblem::InvalidName:
            return Framework::Utility::Text::Format("The header name '{0}' is not valid.", printable);
        case HeaderProblem::None:
            break;
    }
    return {};
}

}  // namespace Http

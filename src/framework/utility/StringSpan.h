#pragma once

#include <string_view>

namespace Framework::Utility {

// Splitting and wildcard matching on views of UTF-8 text; nothing is copied
// or allocated.
class StringSpan {
public:
    StringSpan() = delete;

    // Number of pieces GetNextSplit yields for `str`. A trailing separator
    // adds no empty last piece; an empty view has none.
    static int GetSplitCount(std::string_view str, char32_t separator, bool ignoreEmpty);

    // Cuts the next piece off the front of `leftStr` into `part`; false once
    // nothing is left. With `ignoreEmpty` unset, a separator at the front
    // yields an empty piece.
    static bool GetNextSplit(std::string_view& leftStr, std::string_view& part, char32_t separator,
                             bool ignoreEmpty);

    // Whether all of `text` matches all of `pattern`: "?" stands for one code
    // point, "*" for any run of code points, everything else for itself
    // (exact, no case folding).
    static bool WildcardMatch(std::string_view text, std::string_view pattern);
};

}  // namespace Framework::Utility

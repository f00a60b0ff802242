#pragma once

#include "framework/utility/TextFormatter.h"

#include <any>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Framework::Utility {

// One argument of a composite format, erased to its value and formatter.
struct FormatArg {
    const void* value = nullptr;
    void (*append)(std::string& out, const void* value, std::string_view specifier) = nullptr;
};

template <class T>
FormatArg MakeFormatArg(const T& value) noexcept {
    if constexpr (std::is_array_v<T>) {
        using Element = std::remove_cv_t<std::remove_extent_t<T>>;
        static_assert(std::is_same_v<Element, char>, "only character arrays format as arrays");
        return {value, [](std::string& out, const void* p, std::string_view) {
                    const char* text = static_cast<const char*>(p);
                    out.append(text, std::char_traits<char>::length(text));
                }};
    } else {
        static_assert(Formattable<T>, "no TextFormatter for this type");
        return {&value, [](std::string& out, const void* p, std::string_view specifier) {
                    TextFormatter<T>::Append(out, *static_cast<const T*>(p), specifier);
                }};
    }
}

namespace detail {
// A single pointer to a vector of boxed values selects the array form.
template <class... A>
inline constexpr bool IsArgsArray = false;
template <class A>
inline constexpr bool IsArgsArray<A> =
    std::is_pointer_v<std::decay_t<A>> &&
    std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<A>>>, std::vector<std::any>>;
}  // namespace detail

// Composite formatting, culture-invariant, callable from any thread: "{0}",
// "{1,8}", "{0,-6:F2}", "{{" and "}}" for literal braces. A default-
// constructed format view (no data) stands for none.
class Text {
public:
    template <class... A>
        requires(!detail::IsArgsArray<A...>)
    static std::string Format(std::string_view format, const A&... args) {
        const std::array<FormatArg, sizeof...(A)> list{MakeFormatArg(args)...};
        return FormatList(format, list);
    }
    // The array form; a null array raises "Args is invalid.".
    static std::string Format(std::string_view format, const std::vector<std::any>* args);

    // Formats erased arguments. A bad placeholder or index, or a failing
    // argument, is reported through Log::Exception and the format comes
    // back unchanged; a null format raises "Format is invalid.".
    static std::string FormatList(std::string_view format, std::span<const FormatArg> args);

    // Appends to `out`, raising FormatException on a bad format instead of
    // reporting it.
    static void AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args);
};

}  // namespace Framework::Utility

#pragma once

#include "framework/utility/NumberFormat.h"

#include <any>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Framework {
class Type;
}

namespace Framework::Utility {

// The one customisation point of text formatting, shared by Text::Format and
// the log: a specialisation appends a value as text and honours the
// specifier written after the colon of its placeholder ("D4" in "{0:D4}"),
// raising FormatException for one it does not support.
//
//   template <> struct TextFormatter<Vector2> {
//       static void Append(std::string& out, const Vector2& v, std::string_view specifier);
//   };
//
// Enums need no specialisation, only their names: declare
// `std::string_view EnumName(E value)` beside the enum (found by argument-
// dependent lookup); an unnamed value prints its number.
template <class T, class Enable = void>
struct TextFormatter;

template <class T>
concept Formattable = requires(std::string& out, const T& value, std::string_view specifier) {
    TextFormatter<T>::Append(out, value, specifier);
};

template <>
struct TextFormatter<bool> {
    static void Append(std::string& out, bool value, std::string_view) { out += value ? "True" : "False"; }
};

template <>
struct TextFormatter<char> {
    static void Append(std::string& out, char value, std::string_view) { out += value; }
};

template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
struct TextFormatter<T> {
    static void Append(std::string& out, T value, std::string_view specifier) {
        NumberFormat::AppendSigned(out, value, static_cast<int>(sizeof(T) * 8), specifier);
    }
};

template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
struct TextFormatter<T> {
    static void Append(std::string& out, T value, std::string_view specifier) {
        NumberFormat::AppendUnsigned(out, value, specifier);
    }
};

template <>
struct TextFormatter<double> {
    static void Append(std::string& out, double value, std::string_view specifier) {
        NumberFormat::AppendDouble(out, value, specifier);
    }
};

template <>
struct TextFormatter<float> {
    static void Append(std::string& out, float value, std::string_view specifier) {
        NumberFormat::AppendFloat(out, value, specifier);
    }
};

template <class T>
concept HasEnumName = std::is_enum_v<T> && requires(T value) {
    { EnumName(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
    requires std::is_enum_v<T>
struct TextFormatter<T> {
    static_assert(HasEnumName<T>, "declare std::string_view EnumName(E) beside the enum");
    static void Append(std::string& out, T value, std::string_view specifier) {
        if (specifier.empty() || specifier == "G" || specifier == "g") {
            std::string_view name = EnumName(value);
            if (!name.empty()) {
                out += name;
                return;
            }
        }
        using U = std::underlying_type_t<T>;
        using Number = std::conditional_t<std::is_same_v<U, char>, signed char, U>;
        TextFormatter<Number>::Append(out, static_cast<Number>(value), specifier.empty() ? std::string_view("D") : specifier);
    }
};

// Texts ignore the specifier; a null C string prints nothing.
template <>
struct TextFormatter<std::string_view> {
    static void Append(std::string& out, std::string_view value, std::string_view) { out += value; }
};
template <>
struct TextFormatter<std::string> {
    static void Append(std::string& out, const std::string& value, std::string_view) { out += value; }
};
template <>
struct TextFormatter<const char*> {
    static void Append(std::string& out, const char* value, std::string_view) {
        if (value) out += value;
    }
};
template <>
struct TextFormatter<char*> : TextFormatter<const char*> {};

template <>
struct TextFormatter<std::nullptr_t> {
    static void Append(std::string&, std::nullptr_t, std::string_view) {}
};

// An empty optional is null and prints nothing.
template <class T>
    requires Formattable<T>
struct TextFormatter<std::optional<T>> {
    static void Append(std::string& out, const std::optional<T>& value, std::string_view specifier) {
        if (value) TextFormatter<T>::Append(out, *value, specifier);
    }
};

// A type record prints its full name.
template <>
struct TextFormatter<Type> {
    static void Append(std::string& out, const Type& type, std::string_view specifier);
};

// A pointer to a formattable value prints the value; a null pointer nothing.
template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> && Formattable<std::remove_cv_t<T>>)
struct TextFormatter<T*> {
    static void Append(std::string& out, T* value, std::string_view specifier) {
        if (value) TextFormatter<std::remove_cv_t<T>>::Append(out, *value, specifier);
    }
};

// The boxed values a script module passes: an empty any is null; numbers,
// bools, texts and type records print as themselves, any other value as the
// name of its type.
template <>
struct TextFormatter<std::any> {
    static void Append(std::string& out, const std::any& value, std::string_view specifier);
};

}  // namespace Framework::Utility

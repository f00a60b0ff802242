#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Java {

class IJavaObject;
// A Java object held across frames (a global reference); shared, released
// when the last holder lets go.
using JavaObject = std::shared_ptr<IJavaObject>;

// One value crossing the bridge: Java null, a text (a java.lang.String), a
// Java int or a Java object. Null and texts are typed java.lang.String in
// method lookups, ints int; an object by its own Java type (see
// IJavaObject::TypeName).
class JavaValue {
public:
    JavaValue() noexcept = default;
    JavaValue(std::nullptr_t) noexcept {}                      // NOLINT(google-explicit-constructor)
    JavaValue(std::string text) : mValue(std::move(text)) {}   // NOLINT(google-explicit-constructor)
    JavaValue(std::string_view text) : mValue(std::string(text)) {}  // NOLINT(google-explicit-constructor)
    JavaValue(const char* text) {                              // NOLINT(google-explicit-constructor)
        if (text) mValue = std::string(text);
    }
    JavaValue(std::optional<std::string_view> text) {          // NOLINT(google-explicit-constructor)
        if (text) mValue = std::string(*text);
    }
    JavaValue(JavaObject object) {                             // NOLINT(google-explicit-constructor)
        if (object) mValue = std::move(object);
    }
    // Exactly an int32_t, so that no wider integer is cut down unnoticed.
    template <std::same_as<std::int32_t> T>
    JavaValue(T value) noexcept : mValue(value) {}           // NOLINT(google-explicit-constructor)

    bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(mValue); }
    // The text, or none for anything else.
    const std::string* Text() const noexcept { return std::get_if<std::string>(&mValue); }
    // The object, or none for null, texts and ints.
    const JavaObject* Object() const noexcept { return std::get_if<JavaObject>(&mValue); }
    // The int, or none for anything else.
    const std::int32_t* Int() const noexcept { return std::get_if<std::int32_t>(&mValue); }

private:
    std::variant<std::monostate, std::string, JavaObject, std::int32_t> mValue;
};

}  // namespace Java

#pragma once

#include <cstddef>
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

// One value crossing the bridge: Java null, a text (a java.lang.String) or a
// Java object. Null and texts are typed java.lang.String in method lookups;
// an object by its own Java type (see IJavaObject::TypeName).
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

    bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(mValue); }
    // The text, or none for null and objects.
    const std::string* Text() const noexcept { return std::get_if<std::string>(&mValue); }
    // The object, or none for null and texts.
    const JavaObject* Object() const noexcept { return std::get_if<JavaObject>(&mValue); }

private:
    std::variant<std::monostate, std::string, JavaObject> mValue;
};

}  // namespace Java

/*
 * Prints type records by full name and finds out at run time what a boxed value holds. A boxed
 * value is tried against a fixed list of types, then looked up in the type registry, and last
 * printed as its demangled C++ name.
 */
#include "framework/utility/TextFormatter.h"

#include "framework/base/Type.h"

#include <boost/core/demangle.hpp>

#include <cstdint>
#include <typeindex>

namespace Framework::Utility {

void TextFormatter<Type>::Append(std::string& out, const Type& type, std::string_view) { out += type.FullName(); }

namespace {

template <class T>
bool TryAppend(std::string& out, const std::any& value, std::string_view specifier) {
    // The match is exact, without conversions, so the pointer any_cast returns below is never
    // null.
    if (value.type() != typeid(T)) return false;
    TextFormatter<T>::Append(out, *std::any_cast<T>(&value), specifier);
    return true;
}

template <class... T>
bool TryAppendAny(std::string& out, const std::any& value, std::string_view specifier) {
    // The fold stops at the first match, so at most one formatter appends, even where two listed
    // names are the same type.
    return (TryAppend<T>(out, value, specifier) || ...);
}

}  // namespace

void TextFormatter<std::any>::Append(std::string& out, const std::any& value, std::string_view specifier) {
    if (!value.has_value()) return;
    if (TryAppendAny<int, std::int64_t, double, float, bool, std::string, const char*, std::string_view, unsigned,
                     std::uint64_t, long long, unsigned long long, short, unsigned short, signed char, unsigned char,
                     char, char*, std::nullptr_t, const Type*>(out, value, specifier)) {
        return;
    }
    // From here on only the type's name is printed; the value and the specifier are ignored.
    if (const Type* type = TypeRegistry::Instance().Find(value.type())) {
        out += type->FullName();
        return;
    }
    out += boost::core::demangle(value.type().name());
}

}  // namespace Framework::Utility

/*
 * Converts records to and from JSON through the member list that each record gives in Fields.
 * FromJson and ToJson pass a visitor to Fields, which hands every member to detail::Read or
 * detail::Write; these choose by the member's type and call back into FromJson or ToJson for
 * nested records. Register ties both directions to a type's registration.
 */
#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// JSON for the SDK's reply records. A record lists its members once, as
// `template <class Self, class Visit> static void Fields(Self&, Visit&&)`;
// reading matches members by exact name and leaves absent or null ones at
// their defaults, as the SDK's own readers do.
namespace Framework::Extensions::RecordFields {

// Tests only that Fields can be called with a generic visitor. The visitor takes `auto&`, so
// Fields has to pass members themselves, not temporaries.
template <class T>
concept Record = requires(T& record) { T::Fields(record, [](const char*, auto&) {}); };

// Declared ahead because detail::Read and detail::Write call these two for nested records, while
// their bodies below need Read and Write.
template <Record T>
T FromJson(const nlohmann::json& json);
template <Record T>
nlohmann::json ToJson(const T& record);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class Int>
Int ReadInteger(const nlohmann::json& value, const char* name) {
    using Limits = std::numeric_limits<Int>;
    // The limit is compared in 64 bits before the cast, so a value too large is refused and not
    // wrapped: 3000000000 for an int32 exceeds 2147483647 and reaches the throw. Fractions and
    // numbers in quotes end there too.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max())) return static_cast<Int>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= Limits::min() && number <= Limits::max()) return static_cast<Int>(number);
    }
    throw FormatException(std::string("Member '") + name + "' is not an integer of its size.");
}

template <class T>
void Read(const nlohmann::json& value, const char* name, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        out = value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        out = ReadInteger<T>(value, name);
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) throw FormatException(std::string("Member '") + name + "' is not an array.");
        out.clear();
        // A null element is not skipped as a null member is: it goes to Read, which throws for it,
        // so no element is silently lost or defaulted.
        for (const nlohmann::json& item : value) {
            typename T::value_type element{};
            Read(item, name, element);
            out.push_back(std::move(element));
        }
    } else {
        out = FromJson<T>(value);
    }
}

template <class T>
nlohmann::json Write(const T& value) {
    if constexpr (IsVector<T>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& item : value) array.push_back(Write(item));
        return array;
    } else if constexpr (Record<T>) {
        return ToJson(value);
    } else {
        return value;
    }
}

}  // namespace detail

template <Record T>
T FromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw FormatException("A record is not a JSON object.");
    T record{};
    // One visitor serves members of different types because its second parameter is generic. A
    // member of the wrong type throws out of Fields, so the caller gets no half-filled record.
    T::Fields(record, [&json](const char* name, auto& field) {
        const auto member = json.find(name);
        if (member != json.end() && !member->is_null()) detail::Read(*member, name, field);
    });
    return record;
}

template <Record T>
nlohmann::json ToJson(const T& record) {
    nlohmann::json json = nlohmann::json::object();
    T::Fields(record, [&json](const char* name, const auto& field) { json[name] = detail::Write(field); });
    return json;
}

// Gives T's type record `fullName` and a converter made of the two above.
template <Record T>
void Register(std::string_view fullName) {
    // The any must hold exactly a T, or any_cast throws std::bad_any_cast; casting to a reference
    // avoids copying the record.
    RegisterType<T>(fullName).SetConverter(
        {[](const std::any& value) { return ToJson(std::any_cast<const T&>(value)); },
         [](const nlohmann::json& json) { return std::any(FromJson<T>(json)); }});
}

}  // namespace Framework::Extensions::RecordFields

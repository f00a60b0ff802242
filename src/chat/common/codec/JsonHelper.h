/*
 * Converts records to JSON text and back by recursion over their member types, resolved at compile
 * time. A record opts in with JsonMembers(); Write and Read pick one branch per type and call
 * themselves for optionals, vectors, text maps and nested records. JsonHelper is the public face:
 * writing goes through Write then Dump, reading through Parse then Read into a fresh value. A type
 * with no branch stops the build at the static_assert.
 */
#pragma once

#include "framework/base/Exceptions.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Common::Codec {

// One member of a record as the codec sees it: its key and where it lives.
// A record lists its members once, in declaration order:
//   static constexpr auto JsonMembers() {
//       return std::tuple{Codec::Member("frequency", &ChatLimit::frequency), ...};
//   }
// A member marked read-only is read from JSON but never written (secrets).
template <class Record, class Value>
struct JsonMember {
    // A view, not a copy: the text must outlive the member list, as a string literal does.
    std::string_view key;
    Value Record::*member;
    bool writeIt = true;
};

template <class Record, class Value>
constexpr JsonMember<Record, Value> Member(std::string_view key, Value Record::*member) {
    return {key, member, true};
}
template <class Record, class Value>
constexpr JsonMember<Record, Value> ReadOnlyMember(std::string_view key, Value Record::*member) {
    return {key, member, false};
}

// A map with text keys that keeps the order the text gave them in.
template <class T>
using TextMap = nlohmann::ordered_map<std::string, T>;

namespace detail {

using Json = nlohmann::ordered_json;

template <class T>
concept Record = requires { T::JsonMembers(); };
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
// Only std::string keys match; std::map writes its keys sorted, while ordered_map keeps insertion
// order.
template <class T>
struct IsTextMap : std::false_type {};
template <class T, class C, class A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T, class C, class A>
struct IsTextMap<nlohmann::ordered_map<std::string, T, C, A>> : std::true_type {};

[[noreturn]] void Mismatch(std::string_view expected, const Json& value);

template <class T>
Json Write(const T& value);

template <class T>
void Read(const Json& json, T& out);

// An empty optional is written as null with its key kept, so {"a":null} rather than {}. Members
// appear in JsonMembers() order because ordered_json keeps insertion order.
template <class T>
Json Write(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        // NaN and infinity come out of Dump as null, which Read then refuses for a plain
        // floating-point member.
        return Json(value);
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value) array.push_back(Write(item));
        return array;
    } else if constexpr (IsTextMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, item] : value) object[key] = Write(item);
        return object;
    } else {
        static_assert(Record<T>, "the chat JSON codec has no form for this type");
        Json object = Json::object();
        std::apply([&](const auto&... m) { ((m.writeIt ? void(object[std::string(m.key)] = Write(value.*m.member)) : void()), ...); },
                   T::JsonMembers());
        return object;
    }
}

// Containers are built aside and moved in only when complete, but a record's members are filled in
// place, so a failure midway leaves earlier members changed. FromJson covers this by reading into
// a local that an exception discards.
template <class T>
void Read(const Json& json, T& out) {
    if constexpr (std::is_same_v<T, Json>) {
        out = json;
    } else if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            out.reset();
        } else {
            // A fresh value, so inner keys missing from the text get defaults instead of what the
            // optional held before.
            typename T::value_type value{};
            Read(json, value);
            out = std::move(value);
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) Mismatch("a boolean", json);
        out = json.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // The parser stores integers without a minus sign as unsigned, so 300 for an int8_t is
        // compared with 127 here and refused.
        if (json.is_number_unsigned()) {
            const auto value = json.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) Mismatch("a smaller number", json);
            out = static_cast<T>(value);
        } else if (json.is_number_integer()) {
            // Negative numbers land here: -1 for a uint32_t is below its minimum 0 and refused.
            // The upper test matters for positive signed values in a Json built by code rather
            // than parsed.
            const auto value = json.get<std::int64_t>();
            if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (value > 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                Mismatch("a number in range", json);
            out = static_cast<T>(value);
        } else {
            // Even 1.0 ends here, since the parser stores it as floating point.
            Mismatch("an integer", json);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) Mismatch("a number", json);
        out = json.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Null reads as empty text; vectors, maps and numbers refuse null unless wrapped in an
        // optional.
        if (json.is_null()) out.clear();
        else if (!json.is_string()) Mismatch("a string", json);
        else out = json.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) Mismatch("an array", json);
        T items;
        items.reserve(json.size());
        for (const auto& item : json) Read(item, items.emplace_back());
        out = std::move(items);
    } else if constexpr (IsTextMap<T>::value) {
        if (!json.is_object()) Mismatch("an object", json);
        T items;
        for (const auto& [key, item] : json.items()) Read(item, items[key]);
        out = std::move(items);
    } else {
        static_assert(Record<T>, "the chat JSON codec has no form for this type");
        if (!json.is_object()) Mismatch("an object", json);
        std::apply(
            [&](const auto&... m) {
                (([&] {
                     // A missing key leaves the member as it was, while a key with null still goes
                     // through Read and fails for types that refuse null.
                     auto found = json.find(std::string(m.key));
                     if (found != json.end()) Read(*found, out.*m.member);
                 }()),
                 ...);
            },
            T::JsonMembers());
    }
}

// Well-formed JSON nested at most 64 levels deep; FormatException otherwise.
Json Parse(std::string_view text);
std::string Dump(const Json& json, bool prettyPrint);
std::string ReadTextFile(const std::filesystem::path& path);
void WriteTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace detail

// The chat client's JSON codec: records to text and back, keys as their
// members are named. nlohmann::ordered_json is the universal type: it holds
// any well-formed JSON value.
class JsonHelper {
public:
    using Json = detail::Json;

    // Gives a top-level array a key: {"Items": [...]}.
    template <class T>
    struct Wrapper {
        // Stays empty when the key is missing or null, which FromJsonArray passes on as none.
        std::optional<std::vector<T>> Items;
        static constexpr auto JsonMembers() { return std::tuple{Member("Items", &Wrapper::Items)}; }
    };

    template <class T>
    static std::string ToJson1(const T& obj, bool prettyPrint = false) {
        return detail::Dump(detail::Write(obj), prettyPrint);
    }
    template <class T>
    static T FromJson1(std::string_view json) {
        return FromJson<T>(json);
    }

    template <class T>
    static std::string ToJson(const T& obj) {
        return detail::Dump(detail::Write(obj), false);
    }
    // Raises FormatException for text that is not JSON or does not fit T;
    // nothing is half filled, and keys of no member are ignored.
    template <class T>
    static T FromJson(std::string_view json) {
        T value{};
        detail::Read(detail::Parse(json), value);
        return value;
    }
    template <class T>
    static void SaveToFile(const std::filesystem::path& filePath, const T& obj) {
        detail::WriteTextFile(filePath, ToJson(obj));
    }
    // Raises FileNotFoundException "File not found at path: <path>".
    template <class T>
    static T LoadFromFile(const std::filesystem::path& filePath) {
        return FromJson<T>(detail::ReadTextFile(filePath));
    }

    // A vector of 1 and 2 becomes {"Items":[1,2]}; taking it by value lets a caller move it in.
    template <class T>
    static std::string ToJsonArray(std::vector<T> array) {
        return ToJson(Wrapper<T>{std::move(array)});
    }
    // Expects the wrapped form: a bare [1,2] raises FormatException because the top level must be
    // an object.
    template <class T>
    static std::optional<std::vector<T>> FromJsonArray(std::string_view json) {
        return FromJson<Wrapper<T>>(json).Items;
    }
};

}  // namespace Lumenbay::Chat::Common::Codec

#pragma once

#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"
#include "platform/tables/ByteBuf.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace Tables {

// The two constructors of each generated table type (from a byte buffer,
// from a parsed root node), kept by its type record.
class TableTypes {
public:
    using FromBytes = std::function<Framework::SharedObject(ByteBuf&)>;
    using FromJson = std::function<Framework::SharedObject(const nlohmann::json&)>;

    template <class T>
    static void Register() {
        Add(Framework::TypeOf<T>(), [](ByteBuf& buf) { return Framework::SharedObject::Make(std::make_shared<T>(buf)); },
            [](const nlohmann::json& root) { return Framework::SharedObject::Make(std::make_shared<T>(root)); });
    }

    // Raise ArgumentException for a type that registered no constructors.
    static Framework::SharedObject Construct(const Framework::Type& type, ByteBuf& buf);
    static Framework::SharedObject Construct(const Framework::Type& type, const nlohmann::json& root);

    // Table texts larger than this, or nested deeper, are refused.
    static constexpr std::size_t MaxJsonBytes = 64u << 20;
    static constexpr int MaxJsonDepth = 64;
    // Parses a table text within the limits; FormatException otherwise.
    static nlohmann::json ParseJson(std::string_view text);

private:
    static void Add(const Framework::Type& type, FromBytes fromBytes, FromJson fromJson);
};

}  // namespace Tables

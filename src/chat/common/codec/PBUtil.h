#pragma once

#include "chat/common/codec/JsonHelper.h"
#include "chat/common/log/LogUtil.h"
#include "chat/schema/MessageParser.h"

#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Common::Codec {

// The game's user record in a profile's `userExtra` (UTF-8 JSON), and plain
// encoding and parsing of wire messages.
class PBUtil {
public:
    using Bytes = std::string;

    // None, with a warning, when the record has no JSON form.
    template <class T>
    static std::optional<Bytes> CvtGameUserToExtra(const T& record) {
        try {
            return JsonHelper::ToJson(record);
        } catch (const std::exception& e) {
            Log::LogUtil::Warning(e.what());
            return std::nullopt;
        }
    }
    // None, with a warning, for bytes that do not read as T.
    template <class T>
    static std::optional<T> CvtExtraToGameUser(std::string_view extra) {
        try {
            return JsonHelper::FromJson<T>(extra);
        } catch (const std::exception& e) {
            Log::LogUtil::Warning(std::string("decode user info from extra failed.") + e.what());
            return std::nullopt;
        }
    }

    static Bytes Serialize(const google::protobuf::Message& message) { return message.SerializeAsString(); }
    // Raises FormatException for bytes that are no T.
    template <class T>
    static T DeSerialize(std::string_view bytes) {
        return Schema::Parse<T>(bytes);
    }
    // None, with a warning, for a slice out of range or bytes that are no T.
    template <class T>
    static std::optional<T> DeSerialize(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length) {
        try {
            if (offset > bytes.size() || length > bytes.size() - offset) throw std::out_of_range("slice out of range");
            return Schema::Parse<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, length));
        } catch (const std::exception& e) {
            Log::LogUtil::Warning(e.what());
            return std::nullopt;
        }
    }
};

}  // namespace Lumenbay::Chat::Common::Codec

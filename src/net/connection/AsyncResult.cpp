/*
 * Holds one report of a connection. The constructor keeps a message's value untouched and turns
 * the value of other types into text, which Success and Text then read.
 */
#include "net/connection/AsyncResult.h"

#include <string_view>

namespace Framework::Net {

namespace {

std::string TextOf(const std::any& value) {
    // any_cast matches exact types only, so each accepted form needs its own test: an int 104
    // becomes "104", while an unlisted type such as double gives empty text.
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* text = std::any_cast<const char*>(&value)) return *text ? *text : "";
    if (const auto* text = std::any_cast<std::string_view>(&value)) return std::string(*text);
    if (const auto* number = std::any_cast<int>(&value)) return std::to_string(*number);
    if (const auto* number = std::any_cast<std::int64_t>(&value)) return std::to_string(*number);
    return {};
}

}  // namespace

AsyncResult::AsyncResult(std::int64_t connectionId, std::int64_t session, SocketMessageType messageType,
                         std::any result)
    : mConnectionId(connectionId), mSession(session), mMessageType(messageType) {
    if (messageType == SocketMessageType::Message) {
        // Stored as it came, because the text conversion would reduce a package pointer to an
        // empty string.
        mResult = std::move(result);
    } else {
        mResult = TextOf(result);
    }
}

bool AsyncResult::Success() const {
    const auto* text = std::any_cast<std::string>(&mResult);
    return text != nullptr && *text == "Success";
}

std::string AsyncResult::Text() const {
    const auto* text = std::any_cast<std::string>(&mResult);
    return text ? *text : std::string();
}

void AsyncResult::ThrowInvalidCast() { throw Exception("Invalid result type cast"); }

}  // namespace Framework::Net

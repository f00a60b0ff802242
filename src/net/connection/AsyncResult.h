#pragma once

#include "framework/base/Exceptions.h"
#include "net/connection/SocketMessageType.h"

#include <any>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Framework::Net {

// What a connection reports. Connect and Close results carry text ("Success"
// on success); a Message result carries the decoded package, or none when
// the post-processing hook rejected it.
class AsyncResult {
public:
    AsyncResult() = default;
    // For Connect and Close the result becomes its text form.
    AsyncResult(std::int64_t connectionId, std::int64_t session, SocketMessageType messageType, std::any result);

    std::int64_t ConnectionId() const noexcept { return mConnectionId; }
    std::int64_t Session() const noexcept { return mSession; }
    SocketMessageType MessageType() const noexcept { return mMessageType; }
    const std::any& Result() const noexcept { return mResult; }

    // The result's text is exactly "Success".
    bool Success() const;
    // The text of a Connect or Close result; empty for any other.
    std::string Text() const;

    // Result as a T; anything else, none or a null pointer included, raises
    // "Invalid result type cast".
    template <class T>
    T GetResult() const {
        const T* value = std::any_cast<T>(&mResult);
        if (value == nullptr) ThrowInvalidCast();
        if constexpr (std::is_pointer_v<T>) {
            if (*value == nullptr) ThrowInvalidCast();
        }
        return *value;
    }

private:
    [[noreturn]] static void ThrowInvalidCast();

    std::int64_t mConnectionId = 0;
    std::int64_t mSession = 0;
    SocketMessageType mMessageType = SocketMessageType::Connect;
    std::any mResult;
};

}  // namespace Framework::Net

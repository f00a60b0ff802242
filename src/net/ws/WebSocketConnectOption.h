#pragma once

#include "net/channel/ConnectOptionBase.h"

#include <string>

namespace Framework::Net {

// A WebSocket address (ws or wss), and whether the direct channel decodes
// and encodes on worker threads.
class WebSocketConnectOption final : public ConnectOptionBase {
public:
    explicit WebSocketConnectOption(std::string url, bool useThreadAsync = true)
        : mUrl(std::move(url)), mUseThreadAsync(useThreadAsync) {}

    const std::string& Url() const noexcept { return mUrl; }
    bool UseThreadAsync() const noexcept { return mUseThreadAsync; }
    std::string ToString() const { return mUrl; }

private:
    std::string mUrl;
    bool mUseThreadAsync;
};

}  // namespace Framework::Net

#pragma once

#include "net/channel/ChannelType.h"
#include "net/channel/INetChannel.h"
#include "net/common/SocketManager.h"

#include <string_view>
#include <vector>

namespace Framework::Net {

// The client's named network channels, as the script modules reach them.
// Main thread only.
class INetManager {
public:
    static constexpr std::string_view FullName = "Framework.Net.INetManager";

    virtual ~INetManager() = default;

    virtual int ChannelCount() const = 0;
    // For channels made from now on; earlier ones keep the type they got.
    virtual void SetWebSocketChannelType(WebSocketConnectionType webSocketChannelType) = 0;
    virtual bool HasNetChannel(std::string_view name) const = 0;
    virtual INetChannel* GetNetChannel(std::string_view name) const = 0;
    // A snapshot: it stays as it is while channels come and go.
    virtual std::vector<INetChannel*> GetAllChannels() const = 0;
    // None for an empty name; the registered channel of that name,
    // whatever its transport, when there is one.
    virtual INetChannel* CreateNetChannel(std::string_view name, ChannelType channelType) = 0;
    virtual bool DestroyNetChannel(INetChannel* channel) = 0;
    virtual bool DestroyNetChannel(std::string_view name) = 0;
};

}  // namespace Framework::Net

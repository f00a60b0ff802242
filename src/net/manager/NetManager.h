#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/module/IUpdateModule.h"
#include "net/channel/NetChannelBase.h"
#include "net/manager/INetManager.h"

#include <map>
#include <memory>
#include <string>

namespace Framework::Net {

// Owns the channels by name and ticks each once per frame. Every channel it
// makes is a common channel with a socket manager of its own.
class NetManager final : public FrameworkModule, public INetManager, public IUpdateModule {
public:
    NetManager();
    ~NetManager() override;

    int Priority() const override { return 0; }
    void Init() override;
    void InitDone() override {}
    // Destroys every channel; their sender threads are joined on the way.
    void Shutdown() override;

    // Ticks the channels registered when the walk began; one destroyed
    // during the walk is not ticked after its Destroy. What a channel (or an
    // event handler it calls) throws ends the walk and reaches the caller.
    void Update(float elapseSeconds, float realElapseSeconds, int frameCount) override;

    int ChannelCount() const override { return static_cast<int>(mChannels.size()); }
    void SetWebSocketChannelType(WebSocketConnectionType webSocketChannelType) override;
    bool HasNetChannel(std::string_view name) const override;
    INetChannel* GetNetChannel(std::string_view name) const override;
    std::vector<INetChannel*> GetAllChannels() const override;
    INetChannel* CreateNetChannel(std::string_view name, ChannelType channelType) override;
    bool DestroyNetChannel(INetChannel* channel) override;
    bool DestroyNetChannel(std::string_view name) override;

private:
    // Shared so that a walk keeps a channel destroyed under it alive until
    // the walk ends.
    std::map<std::string, std::shared_ptr<NetChannelBase>, std::less<>> mChannels;
    WebSocketConnectionType mWebSocketChannelType;
    // Holds the registered type only; it never gets a connection.
    std::unique_ptr<SocketManager> mSocketManager;
};

}  // namespace Framework::Net

/*
 * Keeps network channels in a map by name, makes them on demand, ticks them and destroys them.
 * CreateNetChannel registers a new channel with its own socket manager. Shutdown and the destroy
 * calls take a channel out of the map before its Destroy runs, so code called from there no longer
 * finds it. Update walks a copy of the map, which lets a tick create or destroy channels.
 */
#include "net/manager/NetManager.h"

#include "net/common/CommonChannel.h"

#include <utility>

namespace Framework::Net {

NetManager::NetManager() : mSocketManager(std::make_unique<SocketManager>(SocketManager::SenderThread::None)) {}

NetManager::~NetManager() = default;

void NetManager::Init() { mChannels.clear(); }

void NetManager::Shutdown() {
    // Dropped even when a Destroy throws, so every sender thread is joined.
    auto channels = std::exchange(mChannels, {});
    for (auto& [name, channel] : channels) channel->Destroy();
}

void NetManager::Update(float elapseSeconds, float realElapseSeconds, int) {
    std::vector<std::pair<std::string, std::shared_ptr<NetChannelBase>>> walk(mChannels.begin(), mChannels.end());
    for (const auto& [name, channel] : walk) {
        const auto registered = mChannels.find(name);
        // The pointer is compared as well as the name: a channel destroyed and made again under
        // the same name during this walk is a new object, and waits for the next Update.
        if (registered == mChannels.end() || registered->second != channel) continue;
        channel->Update(elapseSeconds, realElapseSeconds);
    }
}

void NetManager::SetWebSocketChannelType(WebSocketConnectionType webSocketChannelType) {
    mWebSocketChannelType = std::move(webSocketChannelType);
    mSocketManager->SetWebSocketType(mWebSocketChannelType);
}

bool NetManager::HasNetChannel(std::string_view name) const { return mChannels.contains(name); }

INetChannel* NetManager::GetNetChannel(std::string_view name) const {
    const auto found = mChannels.find(name);
    return found == mChannels.end() ? nullptr : found->second.get();
}

std::vector<INetChannel*> NetManager::GetAllChannels() const {
    std::vector<INetChannel*> channels;
    channels.reserve(mChannels.size());
    for (const auto& [name, channel] : mChannels) channels.push_back(channel.get());
    return channels;
}

INetChannel* NetManager::CreateNetChannel(std::string_view name, ChannelType channelType) {
    if (name.empty()) return nullptr;
    if (const auto found = mChannels.find(name); found != mChannels.end()) return found->second.get();
    auto channel = std::make_shared<CommonChannel>(std::string(name));
    auto socketManager = std::make_shared<SocketManager>();
    socketManager->SetWebSocketType(mWebSocketChannelType);
    channel->SetMeta(std::move(socketManager), channelType);
    // Taken before the shared pointer moves into the map, which owns the channel from then on.
    INetChannel* made = channel.get();
    mChannels.emplace(std::string(name), std::move(channel));
    return made;
}

bool NetManager::DestroyNetChannel(INetChannel* channel) {
    if (channel == nullptr) return false;
    // The channel's own name: by then it may have been cleared by Destroy.
    for (const auto& [name, registered] : mChannels) {
        // The call erases the entry this loop stands on, so it must return at once and not step
        // further.
        if (registered.get() == channel) return DestroyNetChannel(std::string_view(name));
    }
    return DestroyNetChannel(channel->Name());
}

bool NetManager::DestroyNetChannel(std::string_view name) {
    const auto found = mChannels.find(name);
    if (found == mChannels.end()) return false;
    // Moved out so the channel outlives the erase. The name may be a view of the erased key and
    // must not be read after it.
    const std::shared_ptr<NetChannelBase> channel = std::move(found->second);
    mChannels.erase(found);
    channel->Destroy();
    return true;
}

}  // namespace Framework::Net

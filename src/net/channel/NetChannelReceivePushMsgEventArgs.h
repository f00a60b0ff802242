#pragma once

#include "framework/event/IEventArgs.h"
#include "net/channel/IPackage.h"

#include <string>

namespace Framework::Net {

// A received package. The record owns it: when the record goes back to the
// pool after delivery, so does the package, so handlers must not keep it.
class NetChannelReceivePushMsgEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<NetChannelReceivePushMsgEventArgs>(); }
    int Id() const override { return EventId(); }

    static NetChannelReceivePushMsgEventArgs* Create(std::string channelName, IPackage* package);
    void Clear() override;

    const std::string& ChannelName() const noexcept { return mChannelName; }
    IPackage* Package() const noexcept { return mPackage; }

private:
    std::string mChannelName;
    IPackage* mPackage = nullptr;
};

}  // namespace Framework::Net

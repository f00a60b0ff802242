/*
 * Carries a channel's name and optional error text to event handlers in a pooled record, filled by
 * Create and emptied by Clear.
 */
#pragma once

#include "framework/event/IEventArgs.h"

#include <optional>
#include <string>

namespace Framework::Net {

// The connection ended: no error means a clean close.
class NetChannelClosedEventArgs final : public Event::IEventArgs {
public:
    // Gives the id without an instance; Id returns the same value through the interface.
    static int EventId() { return Event::EventIdOf<NetChannelClosedEventArgs>(); }
    int Id() const override { return EventId(); }

    static NetChannelClosedEventArgs* Create(std::string channelName, std::optional<std::string> error);
    void Clear() override;

    const std::string& ChannelName() const noexcept { return mChannelName; }
    const std::optional<std::string>& Error() const noexcept { return mError; }

private:
    std::string mChannelName;
    std::optional<std::string> mError;
};

}  // namespace Framework::Net

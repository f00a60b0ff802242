/*
 * Carries the outcome of a connect attempt to event handlers in a pooled record, which Build fills
 * and Clear empties for its next use.
 */
#pragma once

#include "framework/event/IEventArgs.h"

#include <optional>
#include <string>

namespace Framework::Net {

// A connect attempt ended: no error means connected.
class NetChannelConnectedEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<NetChannelConnectedEventArgs>(); }
    int Id() const override { return EventId(); }

    // Sets every field, so nothing from an earlier use of the record remains.
    static NetChannelConnectedEventArgs* Build(std::string channelName, std::optional<std::string> error,
                                               bool isReConnected);
    void Clear() override;

    // The reference points into the record and must not be kept past Clear.
    const std::string& ChannelName() const noexcept { return mChannelName; }
    const std::optional<std::string>& Error() const noexcept { return mError; }
    // The attempt was started by ReConnect.
    bool IsReConnected() const noexcept { return mIsReConnected; }

private:
    std::string mChannelName;
    std::optional<std::string> mError;
    bool mIsReConnected = false;
};

}  // namespace Framework::Net

/*
 * Defines the messages the chat event bus carries. Senders build an event and pass it to
 * EventManager::SendEvent, which hands it by const reference to the handlers of that exact class,
 * so a handler for a base class doesn't receive derived events. Message lists and profiles travel
 * in shared pointers, so handlers see the sender's object, not a copy.
 */
#pragma once

#include "chat/models/CMessage.h"
#include "chat/models/ChannelKey.h"
#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Lumenbay::Chat::Common::Event {

// Base of the chat events; the bus finds handlers by an event's exact type.
class CEvent {
public:
    // Makes the class polymorphic, which typeid needs to find the derived type in SendEvent.
    virtual ~CEvent() = default;
};

// A channel's local chat data changed.
class ChatRefreshEvent : public CEvent {
public:
    Models::ChannelKey ChannelKey;
    std::shared_ptr<Models::CMessageList> Data;
    bool IsHistory = false;
};

// The server deleted messages; Data holds them.
class MessageDeleteEvent : public CEvent {
public:
    Models::ChannelKey ChannelKey;
    std::shared_ptr<Models::CMessageList> Data;
};

class ChatReadMarkUpdateEvent : public CEvent {
public:
    std::string ChannelId;
    Models::ChannelType ChannelType = Models::ChannelType::Unknown;
};

class ExitChannelEvent : public CEvent {
public:
    std::string ChannelId;
    Models::ChannelType ChannelType = Models::ChannelType::Unknown;
};

class RefreshPrivateSessionEvent : public CEvent {};

class DeletePrivateSessionEvent : public CEvent {
public:
    // channelId is copied first and moved last. Members initialise in declaration order, so
    // declaring mKey above mChannelId would copy an already moved-from string.
    DeletePrivateSessionEvent(std::string channelId, std::int64_t uid)
        : mChannelId(channelId), mUid(uid), mKey(Models::ChannelType::PrivateChat, std::move(channelId)) {}

    const std::string& ChannelId() const noexcept { return mChannelId; }
    std::int64_t Uid() const noexcept { return mUid; }
    const Models::ChannelKey& Key() const noexcept { return mKey; }

private:
    std::string mChannelId;
    std::int64_t mUid;
    Models::ChannelKey mKey;
};

// The signed-in user's profile update was accepted.
class UpdateUserEvent : public CEvent {
public:
    // Pointer to const: handlers may keep the profile but not change it through this event.
    explicit UpdateUserEvent(std::shared_ptr<const Protobuf::UserInfo> userInfo) : mUserInfo(std::move(userInfo)) {}
    const std::shared_ptr<const Protobuf::UserInfo>& UserInfo() const noexcept { return mUserInfo; }

private:
    std::shared_ptr<const Protobuf::UserInfo> mUserInfo;
};

}  // namespace Lumenbay::Chat::Common::Event

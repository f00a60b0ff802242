/*
 * Pairs a numeric code with a message and declares one shared constant for each client-side
 * failure. Code that handles a failure branches on the number, as DealFriendApply does with server
 * codes, and passes on a shared instance in its place.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Lumenbay::Chat::Models {

// A chat error: the client's own (1000..1034, the shared instances below)
// or a server result code with its message.
class CError final {
public:
    // The message is taken by value and moved, so a temporary string is stored without a second
    // copy.
    CError(std::int32_t code, std::string message) : mCode(code), mMessage(std::move(message)) {}

    std::int32_t Code() const noexcept { return mCode; }
    // The reference stays valid only as long as the error object, so copy the text to keep it
    // longer.
    const std::string& Message() const noexcept { return mMessage; }
    // "Code:{0} Message:{1}"
    std::string ToString() const;

    // Only declared here, since the class is still incomplete at this point; each needs exactly
    // one definition in the source file.
    static const CError SdkNotInit;
    static const CError ParseChatRemoteConfigFailed;
    static const CError NoHistoryMessage;
    static const CError SendLevelNotEnough;
    static const CError ContentIsEmpty;
    static const CError ContentTooLong;
    static const CError SenInCd;
    static const CError BatchSendTargetNull;
    static const CError NotJoinAlliance;
    static const CError NotJoinGroup;
    static const CError SysGameTypeError;
    static const CError NotValidJson;
    static const CError NotLogin;
    static const CError SearchKeyInvalid;
    static const CError OtherFriendsExceeded;
    static const CError SelfFriendsExceeded;
    static const CError OtherHasRejectedApply;
    static const CError AddFriendFailed;
    static const CError ExceedFriendCount;
    static const CError SearchUserNotExist;
    static const CError TranslateFailed;
    static const CError OtherLogin;
    static const CError AtLeastThree;
    static const CError NoneModifyGroupPermission;
    static const CError NoneModifyGroupAdminPermission;
    static const CError ActivityChannelNotFound;
    static const CError ChannelIdInvalid;
    static const CError IllegalArgs;
    static const CError SameGroupName;
    static const CError OwnerNotAllowedLeaveGroup;
    static const CError ToJsonFailed;
    static const CError FriendsListEmpty;
    static const CError FriendApiEmpty;
    static const CError UserNotExist;
    static const CError SameUser;

private:
    std::int32_t mCode;
    std::string mMessage;
};

}  // namespace Lumenbay::Chat::Models

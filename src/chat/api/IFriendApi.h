#pragma once

#include "chat/api/Callbacks.h"
#include "chat/models/CFriend.h"

#include <google/protobuf/message.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Lumenbay::Chat::Api {

class ChatApiImpl;

// The friends client as the chat core calls it.
class IFriendApi {
public:
    virtual ~IFriendApi() = default;
    virtual void Init(ChatApiImpl& api) = 0;
    virtual void Exit() = 0;
    // After every login result, refused ones too.
    virtual void OnLogin() = 0;
    // True when the push was the friends client's to handle.
    virtual bool HandlePush(const google::protobuf::Message& push) = 0;
    virtual bool IsInBlack(std::optional<std::int64_t> id) = 0;
    virtual bool IsMyFriend(std::optional<std::int64_t> id) = 0;
    virtual void GetFriends(Success<const std::vector<Models::CFriend>&> onSuccess, bool refresh = false,
                            Error onError = {}) = 0;
};

}  // namespace Lumenbay::Chat::Api

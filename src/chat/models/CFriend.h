#pragma once

#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Lumenbay::Chat::Models {

// One friend as the game sees it: the profile, the server's friend entry
// when known, and game data attached on the client.
class CFriend final {
public:
    explicit CFriend(Protobuf::UserInfo userInfo) : mUserInfo(std::move(userInfo)) {}

    std::int64_t ID() const noexcept { return mUserInfo.userid(); }
    const Protobuf::UserInfo& UserInfo() const noexcept { return mUserInfo; }
    const std::optional<Protobuf::Friend>& Friend() const noexcept { return mFriend; }
    void SetFriend(std::optional<Protobuf::Friend> entry) { mFriend = std::move(entry); }

    // The client's own text first, else the server's.
    std::string GameExtra() const {
        if (!mGameExtra.empty()) return mGameExtra;
        return mFriend ? mFriend->gameextra() : std::string();
    }
    void SetGameExtra(std::string value) { mGameExtra = std::move(value); }

private:
    std::string mGameExtra;
    std::optional<Protobuf::Friend> mFriend;
    Protobuf::UserInfo mUserInfo;
};

}  // namespace Lumenbay::Chat::Models

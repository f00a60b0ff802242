#pragma once

#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Lumenbay::Chat::Storage {

// Every sender the client has seen, held, not copied.
class UserData {
public:
    using SenderPtr = std::shared_ptr<Protobuf::SenderInfo>;
    using UserPtr = std::shared_ptr<Protobuf::UserInfo>;

    // The sender of system-generated messages.
    static constexpr std::int64_t SystemUid = 999999999999;

    const UserPtr& SelfUserInfo() const noexcept { return mSelfUserInfo; }
    // Also records the user as a sender, unless its id is 0.
    void SetSelfUserInfo(UserPtr user);

    // None for no id or an unknown one; a fresh record named
    // "SYSTEM MESSAGE" for SystemUid, not stored.
    SenderPtr GetUserInfo(std::optional<std::int64_t> userId) const;
    // In ascending id order.
    void RecordSenderInfo(const std::map<std::int64_t, SenderPtr>& senders);
    void RecordSenderInfo(SenderPtr sender);

    void Clear();

private:
    std::vector<std::int64_t> mBlackList;
    std::map<std::int64_t, SenderPtr> mSenderMap;
    UserPtr mSelfUserInfo;
};

}  // namespace Lumenbay::Chat::Storage

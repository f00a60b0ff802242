/*
 * Maps user ids to shared sender records, which message merging looks up to find who sent a
 * message. Recording an id again replaces its record, while the system sender is built on request.
 */
#include "chat/storage/UserData.h"

#include "chat/common/CConstants.h"

namespace Lumenbay::Chat::Storage {

void UserData::SetSelfUserInfo(UserPtr user) {
    mSelfUserInfo = std::move(user);
    if (!mSelfUserInfo || mSelfUserInfo->userid() == 0) return;
    // The user's data is copied into the sender, so later changes to the user object don't show
    // there until it is set again.
    auto sender = std::make_shared<Protobuf::SenderInfo>();
    sender->set_userid(mSelfUserInfo->userid());
    *sender->mutable_userinfo() = *mSelfUserInfo;
    sender->mutable_serveruserinfo()->set_userid(mSelfUserInfo->userid());
    RecordSenderInfo(std::move(sender));
}

UserData::SenderPtr UserData::GetUserInfo(std::optional<std::int64_t> userId) const {
    if (!userId) return nullptr;
    // Tested before the map, so a record stored under this id is not returned.
    if (*userId == SystemUid) {
        auto system = std::make_shared<Protobuf::SenderInfo>();
        system->set_userid(SystemUid);
        system->mutable_userinfo()->set_userid(SystemUid);
        system->mutable_userinfo()->set_username(std::string(Common::CConstants::SysName));
        return system;
    }
    auto it = mSenderMap.find(*userId);
    return it == mSenderMap.end() ? nullptr : it->second;
}

void UserData::RecordSenderInfo(const std::map<std::int64_t, SenderPtr>& senders) {
    for (const auto& [id, sender] : senders) mSenderMap[id] = sender;
}

void UserData::RecordSenderInfo(SenderPtr sender) {
    if (!sender) return;
    const std::int64_t id = sender->userid();
    mSenderMap[id] = std::move(sender);
}

// The user's own sender record goes too; SetSelfUserInfo brings it back.
void UserData::Clear() {
    mSenderMap.clear();
    mSelfUserInfo.reset();
    mBlackList.clear();
}

}  // namespace Lumenbay::Chat::Storage

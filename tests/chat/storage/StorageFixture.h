/*
 * Gives message store tests a ready store for one user, on a clock that moves when told to, and
 * builders for the server answers fed into it. Messages are built singly, gathered into history
 * answers and merged into the store, after which the stored ids can be read back as plain numbers.
 * The defaults all point at the same user and the same channel, so a test names just what differs.
 */
#pragma once

#include "chat/schema/Protobuf.h"
#include "chat/setting/SettingInfo.h"
#include "chat/storage/MessageData.h"

#include "framework/base/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Storage::Testing {

inline constexpr std::int64_t kSelf = 12;
// Used together with kWorldType; a test that passes another channel to Message should pass the
// fitting type too.
inline constexpr const char* kWorld = "C7_serverId_1";
inline constexpr std::int32_t kWorldType = 1;

// A message store for user 12 on a manual clock, with answers made to
// order.
class StorageFixture : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The clock must exist before it is
    // installed, and stays installed while the store is built and torn down.
    Framework::ManualClock clock{1'700'000'000'000};
    Framework::ScopedClock installed{clock};
    std::shared_ptr<Setting::SettingInfo> setting =
        std::make_shared<Setting::SettingInfo>(7, 1, "", std::nullopt, std::nullopt, false, "", "", "1.0", "test");
    MessageData store{User(kSelf), setting};

    static std::shared_ptr<Protobuf::UserInfo> User(std::int64_t id) {
        auto user = std::make_shared<Protobuf::UserInfo>();
        user->set_userid(id);
        user->set_username("user" + std::to_string(id));
        return user;
    }

    // The id is written both on the sender and in the nested user info, so either place gives the
    // same answer.
    static Protobuf::SenderInfo Sender(std::int64_t id) {
        Protobuf::SenderInfo sender;
        sender.set_userid(id);
        sender.mutable_userinfo()->set_userid(id);
        return sender;
    }

    static Protobuf::MessageInfo Message(std::int64_t id, std::int64_t sender = kSelf, std::string channel = kWorld,
                                         std::int32_t type = kWorldType) {
        Protobuf::MessageInfo message;
        message.mutable_serverpart()->set_messageid(id);
        message.mutable_commonpart()->set_channelid(std::move(channel));
        message.mutable_commonpart()->set_channeltype(type);
        message.mutable_commonpart()->set_senderuserid(sender);
        // The text follows from the id, for example "m5" for message 5, so a test can tell
        // messages apart by content.
        message.mutable_commonpart()->set_content("m" + std::to_string(id));
        return message;
    }

    // A history answer of the ids, all from `sender`, who is in its map
    // when `withSender`.
    static Protobuf::HistoryMsgRet Answer(const std::vector<std::int64_t>& ids, std::int64_t sender = kSelf,
                                          bool withSender = true) {
        Protobuf::HistoryMsgRet ret;
        for (auto id : ids) *ret.add_msglist() = Message(id, sender);
        // Without this entry the answer holds messages whose sender is not described, which lets a
        // test check how the store copes with that.
        if (withSender) (*ret.mutable_sendusermap())[sender] = Sender(sender);
        return ret;
    }

    // Both ends are included: Range(3, 5) gives 3, 4, 5, and a first above last gives an empty
    // list.
    static std::vector<std::int64_t> Range(std::int64_t first, std::int64_t last) {
        std::vector<std::int64_t> ids;
        for (auto id = first; id <= last; ++id) ids.push_back(id);
        return ids;
    }

    // Sends one answer through the store and returns the list reported for the first channel, or
    // null if the store reports none. Answer puts its messages into kWorld, so there is no second
    // channel to miss.
    MessageData::CMessageListPtr Merge(const std::vector<std::int64_t>& ids, std::int64_t sender = kSelf,
                                       bool withSender = true) {
        auto result = store.SetHistoryChannelMsgList(Answer(ids, sender, withSender), false);
        return result.empty() ? nullptr : result.front().second;
    }

    std::vector<std::int64_t> StoredIds(const std::string& channel = kWorld) {
        std::vector<std::int64_t> ids;
        // A channel without a list gives an empty result, so a test cannot tell it from an empty
        // list here.
        if (auto list = store.GetHistoryChatMessageList(channel)) {
            for (const auto& m : *list) ids.push_back(m->MessageID());
        }
        return ids;
    }

    // Feeds the store a list of message ids without their contents, as a successful result for one
    // channel. The read mark is -1 unless given.
    void SetHistoryIds(const std::vector<std::int64_t>& ids, std::int64_t readMark = -1, std::string channel = kWorld) {
        Protobuf::HistoryMsgIdRet ret;
        auto& info = *ret.add_channelmsglist();
        info.mutable_result()->set_success(true);
        info.set_channelid(std::move(channel));
        for (auto id : ids) info.add_msgidlist(id);
        info.set_readmark(readMark);
        store.SetHistoryChannelMsgIdList(ret.channelmsglist());
    }
};

}  // namespace Lumenbay::Chat::Storage::Testing

/*
 * Exercises three in-memory chat stores: joined channels with their data, user records, and emoji
 * reactions. Small builders make the protobuf records the stores take in as shared pointers, so
 * several checks compare pointers rather than contents to tell whether a store kept, replaced or
 * rebuilt a record. The channel store keeps its list of joined ids apart from its data map, and
 * the emoji store keeps a per-channel list beside a merged per-message list. Clear acts on one
 * half of such a pair and leaves the other, which the tests pin down.
 */
#include "chat/storage/ChannelData.h"
#include "chat/storage/EmojiData.h"
#include "chat/storage/UserData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Storage {
namespace {

using Models::ChannelType;

// Builds a record of type -2 with its group part filled in. A test that needs another type
// overwrites it afterwards, which leaves the owner and admins in place.
std::shared_ptr<Protobuf::ChannelData> Group(std::string id, std::string name, std::int64_t owner,
                                             std::vector<std::int64_t> admins = {}) {
    auto data = std::make_shared<Protobuf::ChannelData>();
    data->mutable_channelbase()->set_channelid(std::move(id));
    data->mutable_channelbase()->set_channeltype(-2);
    data->set_name(std::move(name));
    data->mutable_group()->set_owner(owner);
    for (auto admin : admins) data->mutable_group()->add_admins(admin);
    return data;
}

TEST(ChannelDataTest, ASecondJoinKeepsTheOldDataAndAnUpdateReplacesIt) {
    ChannelData channels;
    channels.JoinChannel(-2, "G7_1", Group("G7_1", "old", 5));
    // The second join neither adds an id nor touches the stored record, so the name stays "old"
    // and the owner stays 5.
    channels.JoinChannel(-2, "G7_1", Group("G7_1", "new", 6));
    EXPECT_EQ(channels.ChannelIds().size(), 1u);
    EXPECT_EQ(channels.ChannelDataMap().at("G7_1")->name(), "old");
    auto update = Group("G7_1", "updated", 6);
    channels.UpdateChannel(update);
    EXPECT_EQ(channels.ChannelDataMap().at("G7_1"), update);
    // An update with an empty id is dropped, while one for a channel that was not joined is
    // stored. The map therefore holds G7_1 and G7_9, yet G7_9 does not count as joined.
    channels.UpdateChannel(Group("", "no id", 1));
    channels.UpdateChannel(Group("G7_9", "not joined", 1));
    EXPECT_EQ(channels.ChannelDataMap().size(), 2u);
    EXPECT_FALSE(channels.IsInChannel(-2, "G7_9"));
}

TEST(ChannelDataTest, KindsOfChannel) {
    ChannelData channels;
    // Joins without data, in an order the later lists must keep. Types 1, 3 and -3 are left out of
    // the dynamic ids.
    const std::pair<std::int32_t, const char*> joined[] = {{1, "w"}, {-1, "p"}, {-2, "g"}, {0, "u"},
                                                           {3, "a"}, {-3, "c"}, {-4, "d"}, {-2, "g2"}};
    for (const auto& [type, id] : joined) channels.JoinChannel(type, id);
    std::vector<std::string> dynamic;
    for (const auto& key : channels.DynamicChannelIds()) dynamic.push_back(key.ChannelId());
    EXPECT_EQ(dynamic, (std::vector<std::string>{"p", "g", "u", "d", "g2"}));
    EXPECT_EQ(channels.GroupChannels().size(), 2u);
    // Of the eight joined channels, the fixed count leaves out types -1 and -2, here p, g and g2,
    // so 5 remain. Type -4 counts as fixed here although its id is among the dynamic ids above, so
    // the two groupings are not complements.
    EXPECT_EQ(channels.GetFixedChannelCount(), 5);
    EXPECT_EQ(channels.GetChannelIds(-2), (std::vector<std::string>{"g", "g2"}));
    EXPECT_TRUE(ChannelData::IsDynamicChannel(-1));
    EXPECT_TRUE(ChannelData::IsDynamicChannel(-2));
    EXPECT_FALSE(ChannelData::IsDynamicChannel(-4));
    EXPECT_TRUE(channels.IsInChannel(1, "w"));
    // Membership needs type and id to match together; "w" was joined as type 1.
    EXPECT_FALSE(channels.IsInChannel(2, "w"));

    channels.ExitChannel(-2, "g");
    EXPECT_FALSE(channels.IsInChannel(-2, "g"));
    EXPECT_EQ(channels.ChannelIds().size(), 7u);
    channels.ExitChannel(1, "g2");  // the id under another type stays
    EXPECT_TRUE(channels.IsInChannel(-2, "g2"));
    // A channel joined again after an exit goes to the end of the list, not back to its former
    // place.
    channels.JoinChannel(-2, "g");
    EXPECT_TRUE(channels.IsInChannel(-2, "g"));
    EXPECT_EQ(channels.ChannelIds().back().ChannelId(), "g");

    channels.Clear();
    EXPECT_FALSE(channels.IsInChannel(1, "w"));
    // Joining "w" after Clear must work like a first join. If Clear left a trace of the old
    // membership, the second-join rule would swallow this one.
    channels.JoinChannel(1, "w");
    EXPECT_EQ(channels.ChannelIds().size(), 1u);
}

TEST(ChannelDataTest, GroupPermissionsReadTheGroupRecord) {
    ChannelData channels;
    channels.JoinChannel(-2, "G7_1", Group("G7_1", "g", 5, {6, 7}));
    auto notGroup = Group("C7_x", "world", 5);
    // The record keeps a group part with owner 5 but is now of type 1, so the owner check further
    // down must refuse it on its type alone.
    notGroup->mutable_channelbase()->set_channeltype(1);
    channels.UpdateChannel(notGroup);
    auto noBase = std::make_shared<Protobuf::ChannelData>();
    // This record has no base part and is filed under the id passed to the join. Its unset owner
    // reads as 0 in protobuf, so asking for user 0 shows that a missing group is not taken for a
    // match.
    channels.JoinChannel(-2, "G7_2", noBase);

    EXPECT_TRUE(channels.HasGroupOwnerPermission("G7_1", 5));
    EXPECT_FALSE(channels.HasGroupOwnerPermission("G7_1", 6));
    EXPECT_TRUE(channels.HasGroupOwnerOrAdminPermission("G7_1", 7));
    EXPECT_FALSE(channels.HasGroupOwnerOrAdminPermission("G7_1", 8));
    EXPECT_FALSE(channels.HasGroupOwnerPermission("C7_x", 5));
    EXPECT_FALSE(channels.HasGroupOwnerPermission("G7_2", 0));
    EXPECT_FALSE(ChannelData::IsOwner(noBase.get(), 0));
    EXPECT_EQ(channels.GetGroupChannelData().size(), 1u);

    channels.SetStayOnTopChannelIds({"G7_1"});
    // Clear empties the joined ids but keeps the three data records (G7_1, C7_x and G7_2) and the
    // ids set to stay on top.
    channels.Clear();
    EXPECT_TRUE(channels.ChannelIds().empty());
    EXPECT_EQ(channels.ChannelDataMap().size(), 3u);
    EXPECT_EQ(channels.StayOnTopChannelIds().size(), 1u);
    channels.ExitChannel(1, "G7_1");  // the data goes whatever the type
    EXPECT_EQ(channels.ChannelDataMap().count("G7_1"), 0u);
}

TEST(UserDataTest, SelfAndSystemUsers) {
    UserData users;
    EXPECT_EQ(users.GetUserInfo(std::nullopt), nullptr);
    auto self = std::make_shared<Protobuf::UserInfo>();
    self->set_userid(12);
    self->set_username("me");
    users.SetSelfUserInfo(self);
    // The store answers with a sender record built from the plain user info: the name goes into
    // one part, the id into the server part, and no title is set.
    const auto sender = users.GetUserInfo(12);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->userinfo().username(), "me");
    EXPECT_EQ(sender->serveruserinfo().userid(), 12);
    EXPECT_FALSE(sender->serveruserinfo().has_usertitle());

    const auto system = users.GetUserInfo(UserData::SystemUid);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->userid(), 999999999999);
    EXPECT_EQ(system->userinfo().username(), "SYSTEM MESSAGE");
    // The first record is still held here, so a different pointer proves that a new object was
    // made.
    EXPECT_NE(users.GetUserInfo(UserData::SystemUid), system);  // fresh each time

    // Its user id was not set and reads as 0. The store keeps the record as self, but a lookup of
    // id 0 still finds nobody.
    auto anonymous = std::make_shared<Protobuf::UserInfo>();
    UserData none;
    none.SetSelfUserInfo(anonymous);
    EXPECT_EQ(none.GetUserInfo(0), nullptr);
    EXPECT_EQ(none.SelfUserInfo(), anonymous);

    users.Clear();
    EXPECT_EQ(users.GetUserInfo(12), nullptr);
    EXPECT_EQ(users.SelfUserInfo(), nullptr);
    // The system user does not depend on stored data, so it survives Clear.
    EXPECT_NE(users.GetUserInfo(UserData::SystemUid), nullptr);
}

// Builds one change to one emoji on one message: the users who added it and those who took it
// back.
std::shared_ptr<Protobuf::EmojiDelta> Delta(std::int64_t msg, std::string emoji, std::vector<std::int64_t> add,
                                            std::vector<std::int64_t> del = {}) {
    auto delta = std::make_shared<Protobuf::EmojiDelta>();
    delta->set_msgid(msg);
    delta->set_emoji(std::move(emoji));
    for (auto u : add) delta->add_addusers(u);
    for (auto u : del) delta->add_delusers(u);
    return delta;
}

TEST(EmojiDataTest, DeltasMergePerMessageAndEmoji) {
    const std::string like = "\U0001F44D", dislike = "\U0001F44E";
    EmojiData emojis;
    const auto first = Delta(1, like, {5});
    // Both deltas add user 5 to the same emoji on message 1. The first object becomes the merged
    // entry and the second is folded into it, so user 5 is counted once.
    emojis.SetEmojiDeltaList("c", {first, Delta(1, like, {5})});
    ASSERT_NE(emojis.GetMessageEmojis(1), nullptr);
    ASSERT_EQ(emojis.GetMessageEmojis(1)->size(), 1u);
    EXPECT_EQ(emojis.GetMessageEmojis(1)->front(), first);  // held by both maps
    EXPECT_EQ(first->addusers_size(), 1);
    EXPECT_TRUE(emojis.IsEmojiRepliedByUser(1, 5, like));
    EXPECT_EQ(emojis.GetLikeOrDislikeCount(1, true), 1);

    emojis.SetEmojiDeltaList("c", {Delta(1, like, {6, 7}), Delta(1, dislike, {8}), Delta(2, like, {9})});
    // User 5 from before plus 6 and 7 make 3. The dislike is an entry of its own, and the delta
    // for message 2 does not count here.
    EXPECT_EQ(emojis.GetLikeOrDislikeCount(1, true), 3);
    EXPECT_EQ(emojis.GetLikeOrDislikeCount(1, false), 1);
    EXPECT_EQ(emojis.GetEmojiCount(1, "x"), 0);
    EXPECT_EQ(emojis.GetEmojiCount(1, ""), 0);
    EXPECT_EQ(emojis.GetEmojiCount(3, like), 0);

    // Removals are merged into the same first object, one user at a time, until its list is empty
    // and the count is 0.
    emojis.SetEmojiDeltaList("c", {Delta(1, like, {}, {5}), Delta(1, like, {}, {6}), Delta(1, like, {}, {7})});
    EXPECT_EQ(first->addusers_size(), 0);
    EXPECT_EQ(emojis.GetLikeOrDislikeCount(1, true), 0);
    EXPECT_FALSE(emojis.IsEmojiRepliedByUser(1, 5, like));
    EXPECT_FALSE(emojis.IsEmojiRepliedByUser(4, 5, like));
    // The channel list keeps the deltas as they came, without merging: 2 + 3 + 3 = 8.
    EXPECT_EQ(emojis.GetChannelEmojis("c")->size(), 8u);
    EXPECT_EQ(emojis.GetChannelEmojis("none"), nullptr);

    emojis.Clear();
    EXPECT_EQ(emojis.GetChannelEmojis("c"), nullptr);
    // Clear drops the per-channel lists, while the merged reactions of a message stay readable.
    EXPECT_NE(emojis.GetMessageEmojis(1), nullptr);
}

}  // namespace
}  // namespace Lumenbay::Chat::Storage

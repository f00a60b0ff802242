// channel.proto: channels, joining, the initial push, channel records,
// groups and locks.

#include "WireFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// The group channel G7_1 (type -2) and its 17 bytes.
const std::string kGroup = "08 fe ff ff ff ff ff ff ff ff 01 12 04 47 37 5f 31";

// Builds the message whose encoding is kGroup, so the two must change together. The type takes a
// tag and ten bytes, the id a tag, a length and four bytes: 11 + 6 = 17, which is the 11 in hex
// that stands before kGroup where it is nested.
void SetGroup(Pb::CommonChannel* channel) {
    channel->set_channeltype(Pb::GroupChat);
    channel->set_channelid("G7_1");
}

TEST(ChannelProtoTest, ChannelsJoiningAndTheInitialPushBytes) {
    // Each case ties a filled message to its exact bytes. Where a field set to its default leaves
    // no bytes, the field has no presence of its own; where it leaves a tag with length 0, it has.
    const WireCase cases[] = {
        Case<Pb::CommonChannel>("a negative channel type takes a ten-byte varint",
                                "08 fd ff ff ff ff ff ff ff ff 01 12 01 61", [](auto& m) {
                                    // CustomChat is -3, the number written out in the
                                    // ExitChannelReq case below. Protobuf extends a negative value
                                    // to 64 bits before encoding it, and at seven bits per byte
                                    // that takes ten bytes.
                                    m.set_channeltype(Pb::CustomChat);
                                    m.set_channelid("a");
                                }),
        Case<Pb::CommonChannel>("no type and an empty id is empty", "", [](auto& m) {
            // InvalidChannelType is the zero value. Neither field of CommonChannel tracks
            // presence, so setting the defaults writes nothing.
            m.set_channeltype(Pb::InvalidChannelType);
            m.set_channelid("");
        }),
        Case<Pb::ExitChannelReq>("one channel to leave", "0a 0e 08 fd ff ff ff ff ff ff ff ff 01 12 01 61",
                                 [](auto& m) {
                                     // The nested channel has 14 bytes, hence the length 0e: 11
                                     // for the type with its tag, and 3 for the one-letter id.
                                     auto* channel = m.add_channellist();
                                     channel->set_channeltype(-3);
                                     channel->set_channelid("a");
                                 }),
        Case<Pb::WantJoinChannel>("an id set to the empty string is written", "08 01 12 00", [](auto& m) {
            // Unlike in CommonChannel, the id is an optional field here, so an empty string that
            // was set is still written, as 12 00.
            m.set_channeltype(1);
            m.set_channelid("");
        }),
        Case<Pb::WantJoinChannel>("without an id", "08 01", [](auto& m) { m.set_channeltype(1); }),
        Case<Pb::JoinChannelReq>("channels to join in list order, presence kept per entry",
                                 "0a 02 08 01 0a 05 08 02 12 01 67", [](auto& m) {
                                     // The first entry leaves its id unset and takes two bytes,
                                     // while the second sets it and takes five. A reader can thus
                                     // tell "no id" from an id, entry by entry.
                                     m.add_joinreqlist()->set_channeltype(1);
                                     auto* alliance = m.add_joinreqlist();
                                     alliance->set_channeltype(2);
                                     alliance->set_channelid("g");
                                 }),
        Case<Pb::JoinChannelRet>("empty lists are empty", "", [](auto&) {}),
        Case<Pb::JoinChannelRet>("one channel joined, one refused as locked, one exit",
                                 "0a 09 0a 02 08 01 10 01 1a 01 77"
                                 "0a 12 0a 0b 10 f7 ff ff ff ff ff ff ff ff 01 10 02 1a 01 78"
                                 "12 05 08 03 12 01 79",
                                 [](auto& m) {
                                     auto* joined = m.add_joinresultlist();
                                     // The result is a nested message of its own, so success costs
                                     // four bytes, 0a 02 08 01. With the type and the id that
                                     // makes the 9 bytes of this entry.
                                     joined->mutable_result()->set_success(true);
                                     joined->set_channeltype(1);
                                     joined->set_channelid("w");
                                     auto* refused = m.add_joinresultlist();
                                     // The refusal code is negative and so takes ten bytes after
                                     // its tag, which gives the result its length 0b. The success
                                     // flag stays false and is not written, so a refusal shows by
                                     // its code alone.
                                     refused->mutable_result()->set_opcode(Pb::ChannelHasLocked);
                                     refused->set_channeltype(2);
                                     refused->set_channelid("x");
                                     // Exits form a separate list under field 2, with the same
                                     // type and id layout shifted down by one field number because
                                     // they have no result.
                                     auto* exit = m.add_exitlist();
                                     exit->set_channeltype(3);
                                     exit->set_channelid("y");
                                 }),
        Case<Pb::ChannelConfig>("field 100 takes a two-byte tag", "a2 06 01 78",
                                [](auto& m) { m.set_clientdata("x"); }),
        Case<Pb::ChannelConfig>("every field, 100 written last",
                                "08 01 10 01 18 02 20 64 2a 01 6e 32 01 69 38 03 42 01 73 a2 06 01 78", [](auto& m) {
                                    // Set first yet written last: the order of the bytes follows
                                    // the field numbers and not the order of the calls. The tag of
                                    // field 100 is 100 * 8 + 2 = 802, too big for seven bits, so
                                    // it splits into a2 06.
                                    m.set_clientdata("x");
                                    m.set_channeltype(1);
                                    m.set_joinbytype(true);
                                    m.set_exclusivegroup(2);
                                    m.set_maxusernum(100);
                                    m.set_name("n");
                                    m.set_imagename("i");
                                    m.set_userselectgroup(3);
                                    m.set_selectname("s");
                                }),
        Case<Pb::InitPush>("an empty selfServerUser is written", "32 00",
                           [](auto& m) { m.mutable_selfserveruser(); }),
        Case<Pb::InitPush>("a setting entry holding an empty setting", "3a 05 0a 01 61 12 00",
                           [](auto& m) { (*m.mutable_channelsettingmap())["a"]; }),
        Case<Pb::InitPush>("every field",
                           "0a 02 08 01"                    // channelList
                           "12 02 08 01"                    // channelConfigList
                           "1a 06 08 05 12 02 08 05"        // userMap {5: {userId 5}}
                           "22 04 0a 02 08 01"              // channelDataList [{channelBase {type 1}}]
                           "2a 06 08 2a 12 02 08 2a"        // sendUserMap {42: {userId 42}}
                           "32 02 08 2a"                    // selfServerUser {userId 42}
                           "3a 07 0a 01 77 12 02 10 01",    // channelSettingMap {"w": {silent}}
                           [](auto& m) {
                               // Each map gets a single entry, because protobuf does not fix the
                               // order in which the entries of a map are written and more would
                               // make the bytes unpredictable. An entry is itself a message, with
                               // the key as field 1 and the value as field 2.
                               m.add_channellist()->set_channeltype(1);
                               m.add_channelconfiglist()->set_channeltype(1);
                               (*m.mutable_usermap())[5].set_userid(5);
                               // Three levels deep: the type takes 2 bytes, the channelBase around
                               // it makes 4, and the list entry adds its own tag and length.
                               m.add_channeldatalist()->mutable_channelbase()->set_channeltype(1);
                               (*m.mutable_sendusermap())[42].set_userid(42);
                               m.mutable_selfserveruser()->set_userid(42);
                               (*m.mutable_channelsettingmap())["w"].set_silent(true);
                           }),
        Case<Pb::ExitChannelRet>("one channel left", "0a 12 0a 02 08 01 10 fe ff ff ff ff ff ff ff ff 01 1a 01 67",
                                 [](auto& m) {
                                     // The length 12 is 18 in decimal: 4 bytes of result, 11 for
                                     // the negative type and 3 for the id.
                                     auto* left = m.add_channellist();
                                     left->mutable_result()->set_success(true);
                                     left->set_channeltype(-2);
                                     left->set_channelid("g");
                                 }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(ChannelProtoTest, JoinIdAndSelfServerUserKeepTheirPresence) {
    // The getter returns an empty string both here and for the message without an id below, so
    // only has_channelid tells the two apart.
    const auto empty = Parse<Pb::WantJoinChannel>(Hex("08 01 12 00"));
    EXPECT_TRUE(empty.has_channelid());
    EXPECT_EQ(empty.channelid(), "");
    const auto none = Parse<Pb::WantJoinChannel>(Hex("08 01"));
    EXPECT_FALSE(none.has_channelid());
    EXPECT_EQ(none.channelid(), "");
    EXPECT_EQ(none.channeltype(), 1);

    // Clearing is not the same as setting an empty string: it takes back the presence too, and the
    // 12 00 disappears from the bytes.
    Pb::WantJoinChannel cleared = empty;
    cleared.clear_channelid();
    EXPECT_FALSE(cleared.has_channelid());
    EXPECT_EQ(ToHex(cleared.SerializeAsString()), "08 01");

    // A message field is present as soon as its tag arrives, even with length 0. The second input
    // holds only a map entry, which leaves selfServerUser unset.
    EXPECT_TRUE(Parse<Pb::InitPush>(Hex("32 00")).has_selfserveruser());
    EXPECT_FALSE(Parse<Pb::InitPush>(Hex("3a 05 0a 01 61 12 00")).has_selfserveruser());
}

TEST(ChannelProtoTest, MapEntriesOfTheInitialPush) {
    // Here the input may differ from what the library would write itself: hex is what arrives,
    // fill builds the message it must equal, and canonical is the form it takes when written
    // again.
    struct Row {
        const char* name;
        const char* hex;
        std::function<void(Pb::InitPush&)> fill;
        const char* canonical;
    };
    // An entry that arrives with its key alone gets a default value, which is then written out, so
    // 3a 03 grows to 3a 05 with a closing 12 00. When a key arrives twice the later entry replaces
    // the earlier one: the name in the first sender record is gone, whereas a merge would have
    // kept it.
    const Row rows[] = {
        {"a setting entry with its key alone is an empty setting", "3a 03 0a 01 61",
         [](auto& m) { (*m.mutable_channelsettingmap())["a"]; }, "3a 05 0a 01 61 12 00"},
        {"a sender entry with its key alone is an empty sender", "2a 02 08 2a",
         [](auto& m) { (*m.mutable_sendusermap())[42]; }, "2a 04 08 2a 12 00"},
        {"a user entry with its key alone is an empty user", "1a 02 08 05",
         [](auto& m) { (*m.mutable_usermap())[5]; }, "1a 04 08 05 12 00"},
        {"a sender sent twice keeps the later record whole",
         "2a 0d 08 2a 12 09 08 2a 12 05 12 03 41 6e 6e 2a 06 08 2a 12 02 08 2a",
         [](auto& m) { (*m.mutable_sendusermap())[42].set_userid(42); }, "2a 06 08 2a 12 02 08 2a"},
        {"a setting entry written value first", "3a 07 12 02 10 01 0a 01 61",
         [](auto& m) { (*m.mutable_channelsettingmap())["a"].set_silent(true); }, "3a 07 0a 01 61 12 02 10 01"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh message for each row, so that nothing filled in for one row leaks into the next.
        Pb::InitPush expected;
        row.fill(expected);
        ExpectDecodes(row.hex, expected, row.canonical);
    }

    const auto keyOnly = Parse<Pb::InitPush>(Hex("3a 03 0a 01 61"));
    // The reference points into keyOnly, which has to stay alive while it is used.
    const auto& setting = keyOnly.channelsettingmap().at("a");
    EXPECT_FALSE(setting.silent());
    EXPECT_EQ(setting.toptime(), 0);
    // Looked up with count, which reports an unknown key without adding it as the index operator
    // would.
    EXPECT_EQ(keyOnly.channelsettingmap().count("b"), 0u);
}

TEST(ChannelProtoTest, ChannelRecordsAndGroupCreationBytes) {
    const WireCase cases[] = {
        Case<Pb::GroupExtra>("admins packed under the two-byte tag of field 100", "a2 06 03 05 ac 02", [](auto& m) {
            // Numbers in a list share one tag and one length. 5 fits in a byte, while 300 is 2 *
            // 128 + 44 and becomes ac 02, so the payload has 3 bytes.
            m.add_admins(5);
            m.add_admins(300);
        }),
        Case<Pb::GroupExtra>("a nickname under the two-byte tag of field 101", "aa 06 06 08 07 12 02 41 6c",
                             [](auto& m) { (*m.mutable_nicknames())[7] = "Al"; }),
        Case<Pb::GroupExtra>("owner 0, status 0 and no lists is empty", "", [](auto& m) {
            // Both values are zero and neither field tracks presence, so an owner of 0 cannot be
            // told from an owner that was never set.
            m.set_owner(0);
            m.set_status(Pb::GroupStatusTypeNomal);
        }),
        Case<Pb::GroupExtra>("an owner and a dissolved status", "08 2a 10 01", [](auto& m) {
            m.set_owner(42);
            m.set_status(Pb::GroupStatusTypeDissolve);
        }),
        Case<Pb::ChannelData>("an empty group is written", "4a 00", [](auto& m) { m.mutable_group(); }),
        Case<Pb::ChannelData>("a slogan set to the empty string is written", "22 00",
                              [](auto& m) { m.set_slogan(""); }),
        Case<Pb::ChannelData>("a group's record, field 9 after field 3",
                              "0a 11 " + kGroup + " 12 01 67 1a 01 70 4a 06 08 2a a2 06 01 2a", [](auto& m) {
                                  // Field 9 has the tag 9 * 8 + 2 = 74, or 4a. The group's 6 bytes
                                  // are the owner, 08 2a, and a packed list holding one admin
                                  // under the two-byte tag, a2 06 01 2a.
                                  SetGroup(m.mutable_channelbase());
                                  m.set_name("g");
                                  m.set_pic("p");
                                  m.mutable_group()->set_owner(42);
                                  m.mutable_group()->add_admins(42);
                              }),
        Case<Pb::UserChannelSetting>("silent alone", "10 01", [](auto& m) { m.set_silent(true); }),
        Case<Pb::UserChannelSetting>("one permission", "2a 01 61", [](auto& m) { m.add_permissions("a"); }),
        Case<Pb::UserChannelSetting>("permissions each under their own tag", "2a 01 61 2a 00 2a 01 62", [](auto& m) {
            // Strings cannot be packed, so each repeats the tag 2a. The empty one in the middle is
            // written as 2a 00, since leaving it out would change the number of elements.
            m.add_permissions("a");
            m.add_permissions("");
            m.add_permissions("b");
        }),
        Case<Pb::UserChannelSetting>("every field, no field 4", "0a 01 6e 10 01 18 80 d0 95 ff bc 31 2a 01 61",
                                     [](auto& m) {
                                         // The tags jump from 18 to 2a, that is from field 3 to
                                         // field 5. The time needs 41 bits, so it fills six varint
                                         // bytes and would not fit a 32-bit field.
                                         m.set_note("n");
                                         m.set_silent(true);
                                         m.set_toptime(1700000000000);
                                         m.add_permissions("a");
                                     }),
        Case<Pb::CreateGroupReq>("members packed, no name or picture", "1a 03 01 02 03", [](auto& m) {
            // The tag 1a is field 3 in its length-delimited form, as the ids are packed; the same
            // field with loose numbers would begin with 18.
            m.add_members(1);
            m.add_members(2);
            m.add_members(3);
        }),
        Case<Pb::CreateGroupReq>("a name and a picture", "0a 01 67 12 01 70 1a 03 01 02 03", [](auto& m) {
            m.set_name("g");
            m.set_pic("p");
            for (int id : {1, 2, 3}) m.add_members(id);
        }),
        Case<Pb::CreateGroupRet>("success without channelData", "0a 02 08 01",
                                 [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::CreateGroupRet>("success with a channelData lacking its channelBase", "0a 02 08 01 12 00",
                                 [](auto& m) {
                                     // Calling mutable_channeldata is enough to make the field
                                     // present. The empty message costs two bytes, 12 00, and sets
                                     // this reply apart from the one before it, which has no
                                     // channelData.
                                     m.mutable_result()->set_success(true);
                                     m.mutable_channeldata();
                                 }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(ChannelProtoTest, SloganGroupAndChannelDataKeepTheirPresence) {
    // A tag with length 0 makes the slogan present although its value equals the default. The same
    // holds for the empty group below, and neither input makes the other field present.
    const auto slogan = Parse<Pb::ChannelData>(Hex("22 00"));
    EXPECT_TRUE(slogan.has_slogan());
    EXPECT_EQ(slogan.slogan(), "");
    EXPECT_FALSE(slogan.has_group());
    const auto group = Parse<Pb::ChannelData>(Hex("4a 00"));
    EXPECT_TRUE(group.has_group());
    EXPECT_FALSE(group.has_slogan());
    EXPECT_FALSE(group.has_channelbase());

    Pb::ChannelData cleared = slogan;
    cleared.clear_slogan();
    // With the slogan cleared no field is left, so the message shrinks to no bytes.
    EXPECT_EQ(cleared.SerializeAsString(), "");

    EXPECT_FALSE(Parse<Pb::CreateGroupRet>(Hex("0a 02 08 01")).has_channeldata());
    const auto bare = Parse<Pb::CreateGroupRet>(Hex("0a 02 08 01 12 00"));
    // Asserted first, because the getter of an absent message returns a default instance, on which
    // the next check would pass without proving anything.
    ASSERT_TRUE(bare.has_channeldata());
    EXPECT_FALSE(bare.channeldata().has_channelbase());
}

TEST(ChannelProtoTest, PackedIdsAlsoReadUnpacked) {
    Pb::GroupExtra group;
    group.add_admins(5);
    group.add_admins(300);
    // A parser accepts a repeated number either way, but writing packs it. Loose admins of field
    // 100 carry the tag a0 06, the packed list a2 06, and the list comes out in the order of
    // arrival.
    ExpectDecodes("a0 06 05 a0 06 ac 02", group, "a2 06 03 05 ac 02");

    Pb::CreateGroupReq create;
    for (int id : {1, 2, 3}) create.add_members(id);
    ExpectDecodes("18 01 18 02 18 03", create, "1a 03 01 02 03");

    Pb::ModifyGroupMemberReq members;
    members.add_userids(5);
    members.add_userids(300);
    ExpectDecodes("18 05 18 ac 02", members, "1a 03 05 ac 02");
    // The two forms may even be mixed in one message: 5 arrives loose and 300 in a packed list,
    // and both end up in the same list in that order.
    ExpectDecodes("18 05 1a 02 ac 02", members, "1a 03 05 ac 02");

    Pb::ModifyGroupAdminsReq admins;
    admins.add_admins(5);
    admins.add_admins(300);
    // The admins are field 2 of this request, so the loose tag is 10 and the packed one 12, where
    // the member ids above use 18 and 1a.
    ExpectDecodes("10 05 10 ac 02", admins, "12 03 05 ac 02");
}

// UserChannelSetting has no field 4, but data sent under that number must survive being read and
// written again.
TEST(ChannelProtoTest, AnUndeclaredSettingFieldIsKept) {
    Pb::UserChannelSetting silent;
    silent.set_silent(true);
    // The same undeclared field arrives once as a number, 20 07, and once as a string, 22 01 78.
    // In both inputs it stands after the known field, which is also where it is written back, so
    // the bytes can be compared as they are.
    for (const char* hex : {"10 01 20 07", "10 01 22 01 78"}) {
        SCOPED_TRACE(hex);
        const auto setting = Parse<Pb::UserChannelSetting>(Hex(hex));
        EXPECT_TRUE(setting.silent());
        // The literal is passed through Hex and ToHex so that both sides have the same spelling.
        EXPECT_EQ(ToHex(setting.SerializeAsString()), ToHex(Hex(hex)));
        // The known fields agree, so it is the kept unknown field that makes the messages differ.
        EXPECT_FALSE(Equals(setting, silent));
    }
}

TEST(ChannelProtoTest, GroupAdministrationBytes) {
    const WireCase cases[] = {
        Case<Pb::QueryGroupMemberReq>("the group to list", "0a 11 " + kGroup,
                                      [](auto& m) { SetGroup(m.mutable_channelbase()); }),
        Case<Pb::QueryGroupMemberRet>("one member with a profile", "0a 02 08 01 1a 0b 08 2a 12 07 08 2a 12 03 41 6e 6e",
                                      [](auto& m) {
                                          // The user id appears twice, in the member and in its
                                          // userInfo. The profile takes 7 bytes, and with its tag,
                                          // its length and the 2 bytes of the outer id the member
                                          // comes to 11, or 0b.
                                          m.mutable_result()->set_success(true);
                                          auto* member = m.add_members();
                                          member->set_userid(42);
                                          member->mutable_userinfo()->set_userid(42);
                                          member->mutable_userinfo()->set_username("Ann");
                                      }),
        Case<Pb::QueryGroupMemberRet>("no members", "0a 02 08 01",
                                      [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::ModifyGroupMemberReq>("a leave carries no field 2", "0a 11 " + kGroup + " 1a 01 2a", [](auto& m) {
            // Setting add to false writes nothing, so on the wire a leave looks the same as a
            // request in which add was never set, and a reader has to take the absent field as
            // false.
            SetGroup(m.mutable_channelbase());
            m.set_add(false);
            m.add_userids(42);
        }),
        Case<Pb::ModifyGroupMemberReq>("an addition with ids packed", "0a 11 " + kGroup + " 10 01 1a 03 05 ac 02",
                                       [](auto& m) {
                                           SetGroup(m.mutable_channelbase());
                                           m.set_add(true);
                                           m.add_userids(5);
                                           m.add_userids(300);
                                       }),
        Case<Pb::UserGroupNicknameReq>("a nickname", "12 01 4e", [](auto& m) { m.set_nickname("N"); }),
        Case<Pb::UserChannelSettingReq>("an empty setting is written", "12 00", [](auto& m) { m.mutable_setting(); }),
        Case<Pb::UserChannelSettingReq>("a silent setting", "12 02 10 01",
                                        [](auto& m) { m.mutable_setting()->set_silent(true); }),
        Case<Pb::ModifyGroupOwnerReq>("a new owner", "0a 11 " + kGroup + " 10 2b", [](auto& m) {
            SetGroup(m.mutable_channelbase());
            m.set_owner(43);
        }),
        Case<Pb::ModifyGroupStatusReq>("status GroupStatusTypeNomal carries no field 2", "0a 11 " + kGroup,
                                       [](auto& m) {
                                           // GroupStatusTypeNomal is zero and the status has no
                                           // presence, so the request consists of the group alone.
                                           SetGroup(m.mutable_channelbase());
                                           m.set_status(Pb::GroupStatusTypeNomal);
                                       }),
        Case<Pb::ModifyGroupStatusReq>("dissolving", "0a 11 " + kGroup + " 10 01", [](auto& m) {
            // Dissolving is the value 1, which is written, in contrast to the zero status above.
            // The undeclared 9 in the next case passes through unchanged, because the enumeration
            // is open.
            SetGroup(m.mutable_channelbase());
            m.set_status(Pb::GroupStatusTypeDissolve);
        }),
        Case<Pb::ModifyGroupStatusReq>("a status the enumeration does not declare", "10 09",
                                       [](auto& m) { m.set_status(static_cast<Pb::GroupStatusType>(9)); }),
        Case<Pb::ModifyGroupStatusRet>("result and group", "0a 02 08 01 12 11 " + kGroup, [](auto& m) {
            m.mutable_result()->set_success(true);
            SetGroup(m.mutable_channelbase());
        }),
        Case<Pb::ModifyGroupAdminsReq>("an empty admin list carries the group alone", "0a 11 " + kGroup,
                                       [](auto& m) { SetGroup(m.mutable_channelbase()); }),
        Case<Pb::ModifyGroupAdminsReq>("admins packed under tag 0x12", "12 03 05 ac 02", [](auto& m) {
            m.add_admins(5);
            m.add_admins(300);
        }),
        Case<Pb::ModifyGroupPermissionsReq>("permissions each under their own tag", "10 2a 1a 01 61 1a 01 62",
                                            [](auto& m) {
                                                // The user id is field 2 in this request, 10 2a, but
                                                // field 3 in the reply below, 18 2a, so the two
                                                // messages cannot be read as one another.
                                                m.set_userid(42);
                                                m.add_permissions("a");
                                                m.add_permissions("b");
                                            }),
        Case<Pb::ModifyGroupPermissionsRet>("the member's id as field 3", "0a 02 08 01 18 2a", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_userid(42);
        }),
        Case<Pb::ModifyChannelBaseInfoReq>("a group rename", "0a 11 " + kGroup + " 12 04 6e 61 6d 65 1a 02 47 32",
                                           [](auto& m) {
                                               // The rename names the field it changes as text, so
                                               // fieldname is sent as the four letters of "name"
                                               // and the new value as a string under the next
                                               // field.
                                               SetGroup(m.mutable_channelbase());
                                               m.set_fieldname("name");
                                               m.set_fieldvalue("G2");
                                           }),
        Case<Pb::ChannelUpdatePush>("Kicked set to false is written", "20 00", [](auto& m) { m.set_kicked(false); }),
        Case<Pb::ChannelUpdatePush>("nothing set is empty", "", [](auto& m) {
            // These two flags have no presence, so false is the same as unset. Kicked in the case
            // above is optional, and its false is written as 20 00.
            m.set_refreshmembers(false);
            m.set_joinnew(false);
        }),
        Case<Pb::ChannelUpdatePush>("a group to join", "0a 15 0a 11 " + kGroup + " 4a 00 18 01", [](auto& m) {
            // The length 15 is 21 in decimal: 2 + 17 bytes for the channelBase and 2 for the empty
            // group, which is present without any content.
            SetGroup(m.mutable_channeldata()->mutable_channelbase());
            m.mutable_channeldata()->mutable_group();
            m.set_joinnew(true);
        }),
        Case<Pb::ChannelUpdatePush>("every flag", "10 01 18 01 20 01", [](auto& m) {
            m.set_refreshmembers(true);
            m.set_joinnew(true);
            m.set_kicked(true);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(ChannelProtoTest, KickedKeepsItsPresence) {
    // Being told "not kicked" differs from hearing nothing about it: the value reads false in both
    // cases, and has_kicked separates them.
    const auto kept = Parse<Pb::ChannelUpdatePush>(Hex("20 00"));
    EXPECT_TRUE(kept.has_kicked());
    EXPECT_FALSE(kept.kicked());
    Pb::ChannelUpdatePush cleared = kept;
    cleared.clear_kicked();
    EXPECT_EQ(cleared.SerializeAsString(), "");

    // Only JoinNew is on the wire here, so neither Kicked nor the channel data counts as present.
    const auto absent = Parse<Pb::ChannelUpdatePush>(Hex("18 01"));
    EXPECT_FALSE(absent.has_kicked());
    EXPECT_FALSE(absent.kicked());
    EXPECT_FALSE(absent.has_channeldata());

    // An empty list leaves no bytes, so a reply holding only its result reads back as zero members
    // and not as a failure.
    EXPECT_EQ(Parse<Pb::QueryGroupMemberRet>(Hex("0a 02 08 01")).members_size(), 0);
}

TEST(ChannelProtoTest, TextFormKeepsTheCapitalisedNames) {
    Pb::ChannelUpdatePush push;
    push.set_refreshmembers(true);
    push.set_joinnew(true);
    // Set to false and still expected in the text, because the field tracks presence; an unset one
    // would be left out.
    push.set_kicked(false);
    EXPECT_EQ(ToText(push), R"({"RefreshMembers":true,"JoinNew":true,"Kicked":false})");

    Pb::UserGroupNicknameReq nickname;
    nickname.set_nickname("N");
    EXPECT_EQ(ToText(nickname), R"({"Nickname":"N"})");

    Pb::ModifyGroupStatusReq status;
    status.set_status(Pb::GroupStatusTypeDissolve);
    // An enumeration value appears under its declared name and not as a number, so renaming it
    // would change this text.
    EXPECT_EQ(ToText(status), R"({"status":"GroupStatusTypeDissolve"})");
}

TEST(ChannelProtoTest, LocksAndCustomerSupportBytes) {
    const WireCase cases[] = {
        Case<Pb::ChannelLockPush>("ids each under their own tag, never packed", "0a 01 61 0a 01 62 10 01",
                                  [](auto& m) {
                                      // The ids share the list but each carries its own 0a, and
                                      // isLock follows as field 2 only when it is true.
                                      m.add_channelid("a");
                                      m.add_channelid("b");
                                      m.set_islock(true);
                                  }),
        Case<Pb::ChannelLockPush>("an unlock carries the ids alone", "0a 01 61 0a 01 62", [](auto& m) {
            // False is not written, so what marks this push as an unlock is that field 2 is
            // absent. The single-channel request below follows the same rule.
            m.add_channelid("a");
            m.add_channelid("b");
            m.set_islock(false);
        }),
        Case<Pb::LockChannelReq>("a lock", "0a 01 61 10 01", [](auto& m) {
            m.set_channelid("a");
            m.set_islock(true);
        }),
        Case<Pb::LockChannelReq>("an unlock carries the id alone", "0a 01 61", [](auto& m) {
            m.set_channelid("a");
            m.set_islock(false);
        }),
        Case<Pb::LockChannelRet>("locked", "0a 04 08 01 10 67", [](auto& m) {
            // LockChannelSuccess is not zero: it is written as 67, which is 103. Code that takes a
            // zero opcode as the only sign of success would misread this reply.
            m.mutable_result()->set_success(true);
            m.mutable_result()->set_opcode(Pb::LockChannelSuccess);
        }),
        Case<Pb::GetAllLockedChannelReq>("app 0, not only self, is empty", "", [](auto& m) {
            // App 0 and the cleared flag are defaults without presence, so the whole request has
            // no bytes and still parses as a valid message.
            m.set_appid(0);
            m.set_onlyneedself(false);
        }),
        Case<Pb::GetAllLockedChannelReq>("app 7, only self", "08 07 10 01", [](auto& m) {
            m.set_appid(7);
            m.set_onlyneedself(true);
        }),
        Case<Pb::GetAllLockedChannelRet>("no locked channel writes no field 2", "0a 02 08 01",
                                         [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::GetAllLockedChannelRet>("two locked channels", "0a 02 08 01 12 01 61 12 01 62", [](auto& m) {
            // The locked channels are plain id strings under field 2, without the type that a
            // CommonChannel carries.
            m.mutable_result()->set_success(true);
            m.add_channellist("a");
            m.add_channellist("b");
        }),
        Case<Pb::NewCustomerSupportPush>("the new channel", "0a 07 08 05 12 03 63 73 31", [](auto& m) {
            // The channel's 7 bytes are 2 for the type and 5 for the three-letter id with its tag
            // and length.
            m.mutable_channel()->set_channeltype(5);
            m.mutable_channel()->set_channelid("cs1");
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    // Reading the reply without field 2 gives an empty list, so "nothing is locked" needs no
    // marker of its own.
    EXPECT_EQ(Parse<Pb::GetAllLockedChannelRet>(Hex("0a 02 08 01")).channellist_size(), 0);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

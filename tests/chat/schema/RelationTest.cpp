// relation.proto: blocks, friend applications, friends, user search and
// remarks.

#include "WireFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Fields with and without presence sit side by side in these messages, so the same zero or false
// is written in one and dropped in another.
TEST(RelationProtoTest, BlockBytes) {
    // In the refused case the result is eleven bytes long (0b): one tag byte plus a ten-byte
    // varint for a negative opCode. The bytes d6 f9 ff … decode to -810.
    const WireCase cases[] = {
        Case<Pb::BlockActionReq>("block one user", "08 07 10 2a 18 01 22 01 2b", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_isadd(true);
            m.add_blocks(43);
        }),
        Case<Pb::BlockActionReq>("unblock: no field 3", "08 07 10 2a 22 01 2b", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            // isAdd has no presence, so an unblock request is one in which field 3 is missing.
            m.set_isadd(false);
            m.add_blocks(43);
        }),
        Case<Pb::BlockActionReq>("duration 0 is written", "22 01 2b 28 00", [](auto& m) {
            m.add_blocks(43);
            // Unlike isAdd, duration is optional, and its 0 is sent as 28 00.
            m.set_duration(0);
        }),
        Case<Pb::BlockActionRet>("timeTo 0 is written", "0a 02 08 01 10 00", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_timeto(0);
        }),
        Case<Pb::BlockActionRet>("refused: the list is full", "0a 0b 10 d6 f9 ff ff ff ff ff ff ff 01",
                                 [](auto& m) { m.mutable_result()->set_opcode(Pb::BlockReachLimit); }),
        Case<Pb::BlockListReq>("the signed-in user's list", "08 07 10 2a", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
        }),
        Case<Pb::BlockListRet>("ids packed under tag 34, with their end times",
                               "0a 02 08 01 10 07 18 2a 22 03 2b ac 02 2a 09 08 2b 10 80 d0 95 ff bc 31", [](auto& m) {
                                   m.mutable_result()->set_success(true);
                                   m.set_appid(7);
                                   m.set_userid(42);
                                   // Ids are packed into one run: 43 is 2b and 300 is ac 02, so
                                   // two ids give a length of 3. The map entry below holds a
                                   // two-byte key and a seven-byte time, nine bytes in all, and
                                   // 300 simply has no end time there.
                                   m.add_blocks(43);
                                   m.add_blocks(300);
                                   (*m.mutable_blocktimetomap())[43] = 1700000000000;
                               }),
        Case<Pb::BlockListRet>("no one blocked", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::IsBlockByOtherReq>("the other user", "08 2b", [](auto& m) { m.set_otheruserid(43); }),
        Case<Pb::IsBlockByOtherRet>("not blocked: isBlock absent", "0a 02 08 01", [](auto& m) {
            m.mutable_result()->set_success(true);
            // A false answer leaves no bytes, so success alone with no isBlock means not blocked.
            m.set_isblock(false);
        }),
        Case<Pb::IsBlockByOtherRet>("blocked", "0a 02 08 01 10 01", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_isblock(true);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(RelationProtoTest, BlockedIdsAlsoReadUnpacked) {
    Pb::BlockActionReq action;
    action.add_blocks(43);
    action.add_blocks(300);
    // Tag 20 is field 4 as single varints and tag 22 is the same field as a packed run. Either
    // must be readable, while the last argument gives the packed form.
    ExpectDecodes("20 2b 20 ac 02", action, "22 03 2b ac 02");

    Pb::BlockListRet list;
    list.add_blocks(43);
    list.add_blocks(300);
    list.add_blocks(44);
    // One field may mix both forms: 43 comes alone, then 300 and 44 in a run. They are appended in
    // order of arrival, giving 2b, ac 02, 2c in a four-byte run.
    ExpectDecodes("20 2b 22 03 ac 02 2c", list, "22 04 2b ac 02 2c");
}

TEST(RelationProtoTest, PresenceOfBlockTimes) {
    const auto none = Parse<Pb::BlockActionReq>(Hex("22 01 2b"));
    EXPECT_FALSE(none.has_duration());
    // The getter gives 0 for an absent duration, so code that must tell "not given" from 0 has to
    // ask has_duration first.
    EXPECT_EQ(none.duration(), 0);
    EXPECT_TRUE(Parse<Pb::BlockActionReq>(Hex("28 00")).has_duration());
    // An empty result is present here, which has no bearing on timeTo.
    EXPECT_FALSE(Parse<Pb::BlockActionRet>(Hex("0a 00")).has_timeto());
    EXPECT_TRUE(Parse<Pb::BlockActionRet>(Hex("10 00")).has_timeto());
}

// Watch the status field: it is optional in FriApply but has no presence in DealFriApplyReq, so 0
// is encoded differently in the two.
TEST(RelationProtoTest, FriendApplicationBytes) {
    const WireCase cases[] = {
        Case<Pb::SendFriApplyReq>("an application with the game's text", "08 07 10 2a 18 2b 2a 02 7b 7d", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_toid(43);
            // Tag 2a is field 5; the unset reason, field 4, leaves no trace between it and toId.
            m.set_gameextra("{}");
        }),
        Case<Pb::SendFriApplyReq>("a reason, no game extra", "18 2b 22 02 68 69", [](auto& m) {
            m.set_toid(43);
            m.set_reason("hi");
        }),
        Case<Pb::SendFriApplyRet>("accepted", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::FriApplyListReq>("the signed-in user's applications", "08 07 10 2a", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
        }),
        Case<Pb::FriApply>("a received application, status 0 written",
                           "08 07 10 2b 18 2a 22 02 68 69 28 80 d0 95 ff bc 31 32 06 08 2b 12 02 08 2b 3a 01 67 40 00",
                           [](auto& m) {
                               m.set_appid(7);
                               m.set_fromid(43);
                               m.set_toid(42);
                               m.set_reason("hi");
                               m.set_sendtime(1700000000000);
                               // The id is set at two levels, once on the entry and once in its
                               // profile, so 08 2b occurs twice within the six bytes under tag 32.
                               m.mutable_otherinfo()->set_userid(43);
                               m.mutable_otherinfo()->mutable_userinfo()->set_userid(43);
                               m.set_gameextra("g");
                               // Status is optional here, so 0 is sent as 40 00.
                               m.set_status(0);
                           }),
        Case<Pb::FriApply>("cleared status is absent", "10 2b", [](auto& m) {
            m.set_fromid(43);
            m.set_status(0);
            // Clearing removes presence as well as the value; setting 0 alone would have left 40
            // 00 in the output.
            m.clear_status();
        }),
        Case<Pb::FriApplyListRet>("sent and received", "0a 02 08 01 12 06 18 2c 32 02 08 2c 1a 02 10 2b", [](auto& m) {
            m.mutable_result()->set_success(true);
            // The sent application names its receiver in toId, tag 18, and the received one below
            // names its sender in fromId, tag 10. The lists themselves use tags 12 and 1a.
            auto* sent = m.add_sendapplies();
            sent->set_toid(44);
            sent->mutable_otherinfo()->set_userid(44);
            m.add_receiveapplies()->set_fromid(43);
        }),
        Case<Pb::FriApplyListRet>("both lists empty", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::DealFriApplyReq>("accept: status 0 absent", "08 07 10 2a 18 2b", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_fromid(43);
            // The accepting value is 0, and without presence it is not sent. A request with no
            // status therefore reads as an acceptance.
            m.set_status(0);
        }),
        Case<Pb::DealFriApplyReq>("refuse: status -1 in ten bytes", "08 07 10 2a 18 2b 20 ff ff ff ff ff ff ff ff ff 01",
                                  [](auto& m) {
                                      m.set_appid(7);
                                      m.set_userid(42);
                                      m.set_fromid(43);
                                      // Sign extension makes this ten bytes after tag 20. The
                                      // negative opCodes in the next three cases are as long: df
                                      // f9, de f9 and dd f9 begin -801, -802 and -803.
                                      m.set_status(-1);
                                  }),
        Case<Pb::DealFriApplyRet>("own list full", "0a 0b 10 df f9 ff ff ff ff ff ff ff 01",
                                  [](auto& m) { m.mutable_result()->set_opcode(Pb::SelfFriendsExceeded); }),
        Case<Pb::DealFriApplyRet>("the applicant's list full", "0a 0b 10 de f9 ff ff ff ff ff ff ff 01",
                                  [](auto& m) { m.mutable_result()->set_opcode(Pb::OtherFriendsExceeded); }),
        Case<Pb::DealFriApplyRet>("already turned down", "0a 0b 10 dd f9 ff ff ff ff ff ff ff 01",
                                  [](auto& m) { m.mutable_result()->set_opcode(Pb::OtherHasRejectedApply); }),
        Case<Pb::SetFriApplyReadMarkReq>("applicants packed under tag 18", "08 2a 12 02 2b 2c", [](auto& m) {
            m.set_toid(42);
            m.add_fromids(43);
            m.add_fromids(44);
        }),
        Case<Pb::SetFriApplyReadMarkRet>("marked", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    Pb::SetFriApplyReadMarkReq mark;
    mark.add_fromids(43);
    mark.add_fromids(44);
    // Tag 10 is the unpacked form of the list that tag 12 packs.
    ExpectDecodes("10 2b 10 2c", mark, "12 02 2b 2c");
}

TEST(RelationProtoTest, FriendBytes) {
    const WireCase cases[] = {
        Case<Pb::Friend>("no field 2", "08 2b 18 05 22 01 67", [](auto& m) {
            m.set_friendid(43);
            // createAt has tag 18, field 3; number 2 is skipped in this message.
            m.set_createat(5);
            m.set_gameextra("g");
        }),
        Case<Pb::SetFriendExtraReq>("a new game extra", "08 07 10 2a 18 2b 22 01 67", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_friendid(43);
            m.set_gameextra("g");
        }),
        Case<Pb::SetFriendExtraReq>("an empty one is absent: implicit here", "08 07 10 2a 18 2b", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_friendid(43);
            // The request for an emptied extra has the same bytes as one whose extra was never
            // set, so the wire cannot tell them apart.
            m.set_gameextra("");
        }),
        Case<Pb::SetFriendExtraRet>("stored", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::FriendListReq>("the signed-in user's friends", "08 07 10 2a", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
        }),
        Case<Pb::FriendListRet>("ids and extras, no profiles", "0a 02 08 01 12 05 08 2b 22 01 67 12 02 08 2c",
                                [](auto& m) {
                                    m.mutable_result()->set_success(true);
                                    auto* first = m.add_friends();
                                    first->set_friendid(43);
                                    first->set_gameextra("g");
                                    // The second friend has no extra, so its entry is two bytes
                                    // long against five for the first.
                                    m.add_friends()->set_friendid(44);
                                }),
        Case<Pb::DeleteFriendReq>("end a friendship", "08 07 10 2a 18 2b", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_friendid(43);
        }),
        Case<Pb::DeleteFriendRet>("ended", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::FriendPush>("became friends", "08 07 10 2b 18 01 22 09 08 2b 12 05 08 2b 12 01 62 2a 01 67",
                             [](auto& m) {
                                 m.set_appid(7);
                                 m.set_friendid(43);
                                 m.set_isadd(true);
                                 m.mutable_friendinfo()->set_userid(43);
                                 // Both the entry and its profile carry 43. The profile is five
                                 // bytes (08 2b 12 01 62), which makes the friendInfo nine.
                                 m.mutable_friendinfo()->mutable_userinfo()->set_userid(43);
                                 m.mutable_friendinfo()->mutable_userinfo()->set_username("b");
                                 m.set_gameextra("g");
                             }),
        Case<Pb::FriendPush>("removed: isAdd absent", "08 07 10 2b 22 04 12 02 08 2b", [](auto& m) {
            m.set_appid(7);
            m.set_friendid(43);
            // The id is set in the profile alone, so friendInfo starts directly with tag 12 and
            // has no 08 2b of its own.
            m.mutable_friendinfo()->mutable_userinfo()->set_userid(43);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// In these four messages gameExtra has presence, so an emptied extra can be told from one left
// alone, unlike in SetFriendExtraReq.
TEST(RelationProtoTest, AnEmptyGameExtraIsWrittenWhereItIsOptional) {
    struct Row {
        const char* name;
        std::shared_ptr<google::protobuf::Message> message;
        // The closures keep the concrete type that the base pointer in message loses; the
        // generated setters and has methods are not reachable through it.
        std::function<void()> setEmpty;
        std::function<bool()> has;
        const char* hex;
    };
    // The rows' closures capture these pointers by reference, and the rows hold copies pointing to
    // the same objects. Calling setEmpty therefore changes the very message that is serialized,
    // and the pointers must outlive the loop.
    auto apply = std::make_shared<Pb::SendFriApplyReq>();
    auto fri = std::make_shared<Pb::FriApply>();
    auto friend_ = std::make_shared<Pb::Friend>();
    auto push = std::make_shared<Pb::FriendPush>();
    const Row rows[] = {
        {"SendFriApplyReq", apply, [&] { apply->set_gameextra(""); }, [&] { return apply->has_gameextra(); }, "2a 00"},
        {"FriApply", fri, [&] { fri->set_gameextra(""); }, [&] { return fri->has_gameextra(); }, "3a 00"},
        {"Friend", friend_, [&] { friend_->set_gameextra(""); }, [&] { return friend_->has_gameextra(); }, "22 00"},
        {"FriendPush", push, [&] { push->set_gameextra(""); }, [&] { return push->has_gameextra(); }, "2a 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.has());
        // Must run before setEmpty, since the message starts without the field and gains it there.
        EXPECT_EQ(row.message->SerializeAsString(), "") << "never set: absent";
        row.setEmpty();
        EXPECT_TRUE(row.has());
        ExpectBothWays({row.name, row.message, row.hex});
        // New creates an empty message of the same concrete type and hands ownership to the
        // caller.
        std::unique_ptr<google::protobuf::Message> decoded(row.message->New());
        ParseInto(*decoded, Hex(row.hex));
        // The expected hex goes through Hex and ToHex so that its spacing and letter case match
        // the left side. If reading lost the presence of the empty text, the result would be
        // empty.
        EXPECT_EQ(ToHex(decoded->SerializeAsString()), ToHex(Hex(row.hex))) << "read back as present";
    }
}

TEST(RelationProtoTest, UserSearchAndRemarkBytes) {
    const WireCase cases[] = {
        Case<Pb::UserSearchReq>("a key with its blanks, servers under tag 82", "08 07 12 04 20 34 32 20 52 01 03",
                                [](auto& m) {
                                    m.set_appid(7);
                                    // The blanks are part of the key and are sent unchanged: 20 34
                                    // 32 20.
                                    m.set_key(" 42 ");
                                    m.add_serverids(3);
                                }),
        Case<Pb::UserSearchReq>("no servers: absent", "12 02 34 32", [](auto& m) {
            m.set_key("42");
            // Getting the mutable list without adding to it leaves it empty, and an empty packed
            // list writes neither tag nor length.
            m.mutable_serverids();
        }),
        Case<Pb::UserSearchRet>("users in the server's order", "0a 02 08 01 12 02 08 2b 12 02 08 2a", [](auto& m) {
            m.mutable_result()->set_success(true);
            // 43 comes before 42 on purpose: a list that got sorted along the way would fail.
            m.add_users()->set_userid(43);
            m.add_users()->set_userid(42);
        }),
        Case<Pb::SetUserRemarkReq>("a remark", "08 2b 12 01 72", [](auto& m) {
            m.set_otherid(43);
            m.set_remark("r");
        }),
        Case<Pb::SetUserRemarkReq>("an empty remark is absent", "08 2b", [](auto& m) {
            m.set_otherid(43);
            // Remark has no presence, so a request to empty it carries the other user's id and
            // nothing else.
            m.set_remark("");
        }),
        Case<Pb::SetUserRemarkRet>("set", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::GetUserRemarkReq>("the requester's remarks", "08 2a", [](auto& m) { m.set_meid(42); }),
        Case<Pb::GetUserRemarkRet>("remarks by user id", "0a 02 08 01 12 05 08 2b 12 01 72 12 05 08 2c 12 01 73",
                                   [](auto& m) {
                                       // The remarks are added for 44 first, while the expected
                                       // bytes begin with 43.
                                       m.mutable_result()->set_success(true);
                                       (*m.mutable_remarkmap())[44] = "s";
                                       (*m.mutable_remarkmap())[43] = "r";
                                   }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    Pb::UserSearchReq servers;
    servers.add_serverids(3);
    servers.add_serverids(4);
    // Field 10 has tag 50 as single varints and 52 when packed.
    ExpectDecodes("50 03 50 04", servers, "52 02 03 04");
}

TEST(RelationProtoTest, MapEntriesTakeDefaultsAndTheLaterValue) {
    // An entry that holds just a key still adds that key, with 0 as its value. Written again it
    // gains an explicit value, 10 00, growing from two bytes to four.
    Pb::BlockListRet noEndTime;
    (*noEndTime.mutable_blocktimetomap())[43] = 0;
    ExpectDecodes("2a 02 08 2b", noEndTime, "2a 04 08 2b 10 00");

    // The same for a text value: the missing remark becomes an empty one, written as 12 00.
    Pb::GetUserRemarkRet noRemark;
    (*noRemark.mutable_remarkmap())[43] = "";
    ExpectDecodes("12 02 08 2b", noRemark, "12 04 08 2b 12 00");

    // Both entries are for 43, with "r" and then "s". The later one wins, and a single entry is
    // written back.
    Pb::GetUserRemarkRet later;
    (*later.mutable_remarkmap())[43] = "s";
    ExpectDecodes("12 05 08 2b 12 01 72 12 05 08 2b 12 01 73", later, "12 05 08 2b 12 01 73");
}

TEST(RelationProtoTest, SkippedNumbersAreKeptAsUndeclared) {
    // The third argument is what is written back: declared fields come first and the undeclared
    // ones follow in the order they arrived. For the search request, fields 1 and 10 therefore
    // move ahead of 3 and 9.
    const UndeclaredCase cases[] = {
        Undeclared<Pb::Friend>("Friend field 2", "10 09 08 2b", "08 2b 10 09"),
        Undeclared<Pb::UserSearchReq>("UserSearchReq fields 3 and 9", "18 01 08 07 4a 01 61 52 01 03",
                                      "08 07 52 01 03 18 01 4a 01 61"),
    };
    for (const auto& c : cases) ExpectKeptAsUndeclared(c);
    // The undeclared field comes first in the input and must not disturb the reading of friendId
    // after it.
    EXPECT_EQ(Parse<Pb::Friend>(Hex("10 09 08 2b")).friendid(), 43);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

// user.proto: users, devices and the requests around them.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

TEST(UserProtoTest, UserInfoBytes) {
    const WireCase cases[] = {
        Case<Pb::UserInfo>("fields 20 and 100 to 103 have two-byte tags",
                           "a2 01 01 68 a2 06 02 7b 7d a8 06 05 b2 06 01 70 b8 06 03", [](auto& m) {
                               m.set_headpic("h");
                               m.set_userextra("{}");
                               m.set_lastonline(5);
                               m.set_position("p");
                               m.set_viplevel(3);
                           }),
        Case<Pb::UserInfo>("optional fields at their default are written", "a8 06 00 b2 06 00 b8 06 00",
                           [](auto& m) {
                               m.set_lastonline(0);
                               m.set_position("");
                               m.set_viplevel(0);
                           }),
        Case<Pb::UserInfo>("an empty userExtra is not written", "08 2a", [](auto& m) {
            m.set_userid(42);
            m.set_userextra("");
        }),
        Case<Pb::UserInfo>("the profile the client sends",
                           "08 2a 12 03 41 6e 6e 18 09 22 02 65 6e 28 0c 52 01 30 5a 01 78 60 02", [](auto& m) {
                               m.set_userid(42);
                               m.set_username("Ann");
                               m.set_serverid(9);
                               m.set_language("en");
                               m.set_level(12);
                               m.set_allianceid("0");
                               m.set_alliancename("x");
                               m.set_alliancerank(2);
                           }),
        Case<Pb::UserInfoReq>("an empty id list is empty", "", [](auto&) {}),
        Case<Pb::UserInfoReq>("ids are packed", "0a 03 01 ac 02", [](auto& m) {
            m.add_useridlist(1);
            m.add_useridlist(300);
        }),
        Case<Pb::ServerUserInfo>("a title with items", "08 07 12 0a 08 e8 07 12 05 08 01 12 01 76", [](auto& m) {
            m.set_userid(7);
            m.mutable_usertitle()->set_expiretotime(1000);
            auto* item = m.mutable_usertitle()->add_itemlist();
            item->set_titletype(1);
            item->set_titlevalue("v");
        }),
        Case<Pb::ConfigReq>("the configuration request without sdkInfo",
                            "0a 04 0a 02 61 70 12 0a 12 02 70 63 1a 04 44 65 73 6b 1a 02 08 2a", [](auto& m) {
                                m.mutable_appinfo()->set_appname("ap");
                                m.mutable_deviceinfo()->set_devicename("pc");
                                m.mutable_deviceinfo()->set_devicetype("Desk");
                                m.mutable_userinfo()->set_userid(42);
                            }),
        Case<Pb::ConfigRet>("configuration text", "0a 02 08 01 12 02 7b 7d", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_config("{}");
        }),
        Case<Pb::UserInfoResultData>("optional serverUserInfo set empty is written", "22 00",
                                     [](auto& m) { m.mutable_serveruserinfo(); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(UserProtoTest, OptionalProfileFieldsReadBackWithTheirPresence) {
    const auto present = Parse<Pb::UserInfo>(Hex("a8 06 00 b2 06 00 b8 06 00"));
    EXPECT_TRUE(present.has_lastonline());
    EXPECT_TRUE(present.has_position());
    EXPECT_TRUE(present.has_viplevel());
    const auto absent = Parse<Pb::UserInfo>(Hex("08 2a"));
    EXPECT_FALSE(absent.has_lastonline());
    EXPECT_FALSE(absent.has_position());
    EXPECT_FALSE(absent.has_viplevel());
    EXPECT_EQ(absent.viplevel(), 0);
    EXPECT_EQ(absent.position(), "");

    Pb::UserInfo cleared = present;
    cleared.clear_position();
    EXPECT_FALSE(cleared.has_position());
    EXPECT_EQ(ToHex(cleared.SerializeAsString()), "a8 06 00 b8 06 00");
}

TEST(UserProtoTest, UserInfoRetKeepsItsEntriesInOrderWithTheirPresence) {
    // Entry 1: success with a profile; entry 2: a failed result; entry 3: a
    // success without a profile; entry 4: no result at all.
    const auto ret = Parse<Pb::UserInfoRet>(
        Hex("0a 0a 0a 02 08 01 10 01 1a 02 08 01"
            "0a 0f 0a 0b 10 c3 fa ff ff ff ff ff ff ff 01 10 02"
            "0a 06 0a 02 08 01 10 03"
            "0a 06 10 04 1a 02 08 04"));
    ASSERT_EQ(ret.resultlist_size(), 4);
    const auto& first = ret.resultlist(0);
    EXPECT_TRUE(first.result().success());
    EXPECT_TRUE(first.has_userinfo());
    EXPECT_EQ(first.userinfo().userid(), 1);
    EXPECT_FALSE(first.has_serveruserinfo());
    EXPECT_FALSE(ret.resultlist(1).result().success());
    EXPECT_EQ(ret.resultlist(1).result().opcode(), Pb::LoadUserListNotFindInDB);
    EXPECT_EQ(ret.resultlist(1).userid(), 2);
    EXPECT_FALSE(ret.resultlist(2).has_userinfo());
    EXPECT_EQ(ret.resultlist(2).userid(), 3);
    EXPECT_FALSE(ret.resultlist(3).has_result());
    EXPECT_EQ(ret.resultlist(3).userinfo().userid(), 4);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

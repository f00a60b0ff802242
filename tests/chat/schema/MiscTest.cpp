// misc.proto: mute and history-deletion pushes, keep-alive pings.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Zero, negative and large numbers are the cases to watch here, since they decide whether a field
// is written and how long its varint gets.
TEST(MiscProtoTest, MiscBytes) {
    const WireCase cases[] = {
        Case<Pb::MutedPush>("a mute without end", "08 07 10 2a 18 01 20 ff ff ff ff ff ff ff ff ff 01", [](auto& m) {
            m.set_appid(7);
            m.set_uid(42);
            m.set_scope(1);
            // A negative number is sign-extended to 64 bits before encoding, so -1 takes ten bytes
            // after tag 20.
            m.set_duration(-1);
        }),
        Case<Pb::MutedPush>("duration 0 is absent", "10 2a", [](auto& m) {
            m.set_uid(42);
            // This field has no presence: setting 0 leaves no bytes, just as if it had never been
            // set.
            m.set_duration(0);
        }),
        Case<Pb::WSPingReq>("the keep-alive", "08 07 10 2a 18 80 d0 95 ff bc 31", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            // Needs six varint bytes, seven bits in each with the lowest first: 80 d0 95 ff bc 31.
            m.set_pingtime(1700000000000);
        }),
        Case<Pb::WSPingRet>("its answer", "08 07 10 2a 18 81 d0 95 ff bc 31", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            // One more than the ping's time, which changes just the lowest group, from 80 to 81.
            m.set_pongtime(1700000000001);
        }),
        Case<Pb::CustomerSupportPingReq>("the same layout", "08 07 10 2a 18 01", [](auto& m) {
            m.set_appid(7);
            m.set_userid(42);
            m.set_pingtime(1);
        }),
        Case<Pb::DeleteHistoryPush>("history deleted for two users",
                                    "08 07 12 04 08 01 10 05 12 05 08 ac 02 10 06 18 01", [](auto& m) {
                                        // Key 300 goes in before key 1, yet the expected bytes
                                        // start with key 1, so they do not follow insertion order.
                                        // 300 takes two bytes, ac 02, which makes its entry five
                                        // bytes long instead of four.
                                        m.set_appid(7);
                                        (*m.mutable_usermap())[300] = 6;
                                        (*m.mutable_usermap())[1] = 5;
                                        m.set_notoperateself(true);
                                    }),
        Case<Pb::DeleteHistoryPush>("notOperateSelf false is written", "18 00",
                                    [](auto& m) { m.set_notoperateself(false); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(MiscProtoTest, NotOperateSelfKeepsItsPresence) {
    // Empty input is a valid message with no field present, so the getter returns false just as it
    // does for a written false; the has call alone separates the two.
    const auto absent = Parse<Pb::DeleteHistoryPush>("");
    EXPECT_FALSE(absent.has_notoperateself());
    EXPECT_FALSE(absent.notoperateself());
    const auto present = Parse<Pb::DeleteHistoryPush>(Hex("18 00"));
    EXPECT_TRUE(present.has_notoperateself());
    EXPECT_FALSE(present.notoperateself());
}

TEST(MiscProtoTest, ARepeatedUserKeepsTheLaterValue) {
    // Both entries have key 1, with values 5 and 9. A map field on the wire is a list of entries,
    // and a later one replaces an earlier one with the same key.
    const auto push = Parse<Pb::DeleteHistoryPush>(Hex("12 04 08 01 10 05 12 04 08 01 10 09"));
    ASSERT_EQ(push.usermap().size(), 1u);
    EXPECT_EQ(push.usermap().at(1), 9);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

/*
 * Pins down when two messages count as equal and checks that the hash agrees. Most tests fill or
 * parse two messages and compare them with Equals or the operators, then compare hashes where that
 * matters. The rule that emerges is that a scalar's presence does not count but a submessage's
 * does, list order matters while map order does not, and fields the schema lacks still take part.
 */
#include "WireFixture.h"

#include <google/protobuf/struct.pb.h>
#include <gtest/gtest.h>

#include <functional>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Both functions get a fresh message of their own, so a and b share no state and an empty function
// leaves a message untouched.
struct Pair {
    const char* name;
    std::function<void(Pb::UserInfoRet&)> a;
    std::function<void(Pb::UserInfoRet&)> b;
};

// Adds an entry only when the list is empty, so repeated calls reach the same profile. Even a bare
// call makes the userInfo submessage present, which is why the one-sided rows below call it on
// both sides: the scalar is then the only difference.
Pb::UserInfo& Profile(Pb::UserInfoRet& ret) {
    if (ret.resultlist_size() == 0) ret.add_resultlist();
    return *ret.mutable_resultlist(0)->mutable_userinfo();
}

TEST(MessageEqualityTest, EqualMessagesHashAlike) {
    const Pair pairs[] = {
        {"both empty", [](auto&) {}, [](auto&) {}},
        {"an absent optional equals a present default", [](auto& m) { Profile(m).set_lastonline(0); },
         [](auto& m) { Profile(m); }},
        {"an absent optional text equals a present empty one", [](auto& m) { Profile(m).set_position(""); },
         [](auto& m) { Profile(m); }},
        {"an implicit field set to its default equals an untouched one", [](auto& m) { Profile(m).set_level(0); },
         [](auto& m) { Profile(m); }},
        {"same values", [](auto& m) { Profile(m).set_username("a"); }, [](auto& m) { Profile(m).set_username("a"); }},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        Pb::UserInfoRet a;
        Pb::UserInfoRet b;
        p.a(a);
        p.b(b);
        EXPECT_TRUE(Equals(a, b));
        EXPECT_TRUE(a == b);
        // Equal messages must hash alike, or a hash container would miss an equal key.
        EXPECT_EQ(Hash(a), Hash(b));
    }
}

TEST(MessageEqualityTest, DifferentMessagesAreUnequal) {
    const Pair pairs[] = {
        {"a different value", [](auto& m) { Profile(m).set_username("a"); },
         [](auto& m) { Profile(m).set_username("b"); }},
        {"an absent message against a present empty one", [](auto& m) { m.add_resultlist(); },
         [](auto& m) { m.add_resultlist()->mutable_userinfo(); }},
        {"lists in another order",
         [](auto& m) {
             // The two sides hold ids 1, 2 and 2, 1. A hash that merely summed its elements would
             // give both the same value.
             m.add_resultlist()->set_userid(1);
             m.add_resultlist()->set_userid(2);
         },
         [](auto& m) {
             m.add_resultlist()->set_userid(2);
             m.add_resultlist()->set_userid(1);
         }},
        {"a longer list", [](auto& m) { m.add_resultlist(); },
         [](auto& m) {
             m.add_resultlist();
             m.add_resultlist();
         }},
        {"an optional set to another value", [](auto& m) { Profile(m).set_viplevel(1); },
         [](auto& m) { Profile(m).set_viplevel(0); }},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        Pb::UserInfoRet a;
        Pb::UserInfoRet b;
        p.a(a);
        p.b(b);
        EXPECT_FALSE(Equals(a, b));
        EXPECT_FALSE(a == b);
        EXPECT_TRUE(a != b);
        // Unequal messages may collide in any hash, so this holds for these chosen pairs and is no
        // general promise.
        EXPECT_NE(Hash(a), Hash(b)) << "a collision here would hide a fault in the hash";
    }
}

TEST(MessageEqualityTest, MapsCompareByKeyInAnyOrder) {
    // Two entries of four bytes each, 1 to 5 and 2 to 6; the next line holds the same entries
    // swapped.
    const auto ab = Parse<Pb::DeleteHistoryPush>(Hex("12 04 08 01 10 05 12 04 08 02 10 06"));
    const auto ba = Parse<Pb::DeleteHistoryPush>(Hex("12 04 08 02 10 06 12 04 08 01 10 05"));
    EXPECT_TRUE(ab == ba);
    EXPECT_EQ(Hash(ab), Hash(ba));
    // Keys match but key 2 now holds 7, so comparing keys alone would not be enough.
    const auto other = Parse<Pb::DeleteHistoryPush>(Hex("12 04 08 01 10 05 12 04 08 02 10 07"));
    EXPECT_FALSE(ab == other);
    const auto fewer = Parse<Pb::DeleteHistoryPush>(Hex("12 04 08 01 10 05"));
    EXPECT_FALSE(ab == fewer);
}

TEST(MessageEqualityTest, AMapEntryWithoutItsMessageValueEqualsOneWithAnEmptyValue) {
    // The schema's own message-valued maps live in files of their own; the
    // library's Struct has one too.
    google::protobuf::Struct keyOnly;
    // One three-byte entry holding the key "a" and no value field.
    ParseInto(keyOnly, Hex("0a 03 0a 01 61"));
    // Indexing the map below creates the entry with a default Value, so the missing value must
    // compare like this one.
    google::protobuf::Struct emptyValue;
    (*emptyValue.mutable_fields())["a"];
    EXPECT_TRUE(Equals(keyOnly, emptyValue));
    EXPECT_EQ(Hash(keyOnly), Hash(emptyValue));
    google::protobuf::Struct other;
    (*other.mutable_fields())["a"].set_bool_value(true);
    EXPECT_FALSE(Equals(keyOnly, other));
}

TEST(MessageEqualityTest, UndeclaredFieldsTakePart) {
    // The three inputs share field 2 with value 7. The second and third add field 1 with values 1
    // and 2, so both its presence and its value must count.
    const auto plain = Parse<Pb::AnotherLoginPush>(Hex("10 07"));
    const auto withField = Parse<Pb::AnotherLoginPush>(Hex("10 07 08 01"));
    const auto withOther = Parse<Pb::AnotherLoginPush>(Hex("10 07 08 02"));
    EXPECT_FALSE(plain == withField);
    EXPECT_FALSE(withField == withOther);
    EXPECT_NE(Hash(plain), Hash(withField));
    // The same two fields arrive in the opposite order, which must affect neither equality nor the
    // hash.
    EXPECT_TRUE(withField == Parse<Pb::AnotherLoginPush>(Hex("08 01 10 07")));
    EXPECT_EQ(Hash(withField), Hash(Parse<Pb::AnotherLoginPush>(Hex("08 01 10 07"))));
    // Different field numbers in another order are the same set.
    EXPECT_TRUE(Parse<Pb::AnotherLoginPush>(Hex("08 01 30 02")) == Parse<Pb::AnotherLoginPush>(Hex("30 02 08 01")));
}

TEST(MessageEqualityTest, OpenEnumerationsCompareByNumber) {
    Pb::CommonResult a;
    // A proto3 enumeration keeps a number without a name, so 12345 and 12346 must stay distinct
    // and not collapse into one unknown value.
    a.set_opcode(static_cast<Pb::CommonOpCode>(12345));
    Pb::CommonResult b;
    b.set_opcode(static_cast<Pb::CommonOpCode>(12346));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == Parse<Pb::CommonResult>(a.SerializeAsString()));
}

TEST(MessageEqualityTest, MessagesOfDifferentTypesAreUnequal) {
    // Same bytes, different types.
    const auto ping = Parse<Pb::WSPingReq>(Hex("08 07"));
    // Both read field 1 as 7, so only the message type can tell them apart.
    const auto pong = Parse<Pb::WSPingRet>(Hex("08 07"));
    EXPECT_FALSE(Equals(ping, pong));
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

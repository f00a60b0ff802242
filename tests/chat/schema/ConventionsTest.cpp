// Rules every message of the schema follows, shown on messages of the
// envelope, common, user, login, misc and extra files.

#include "WireFixture.h"

#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Fields with implicit presence are skipped at their default, while optional and message fields
// are written as soon as they are set. The two-byte tags come from high field numbers: a8 06 is
// 808, field 101 as a varint, and b2 06 is 818, field 102 with a length.
TEST(SchemaConventionsTest, PresenceDecidesWhatIsWritten) {
    const WireCase cases[] = {
        Case<Pb::UserInfo>("a message with every field at its default is empty", "", [](auto&) {}),
        Case<Pb::UserInfo>("implicit zero, empty text and empty bytes are not written", "",
                           [](auto& m) {
                               m.set_level(0);
                               m.set_username("");
                               m.set_userextra("");
                           }),
        Case<Pb::UserInfo>("optional int64 set to 0 is written", "a8 06 00", [](auto& m) { m.set_lastonline(0); }),
        Case<Pb::UserInfo>("optional string set to empty is written", "b2 06 00",
                           [](auto& m) { m.set_position(""); }),
        Case<Pb::DeleteHistoryPush>("optional bool set to false is written", "18 00",
                                    [](auto& m) { m.set_notoperateself(false); }),
        Case<Pb::ConfigRet>("a set message field holding nothing is written empty", "0a 00",
                            [](auto& m) { m.mutable_result(); }),
        Case<Pb::UserInfoReq>("an empty list is not written", "", [](auto& m) { m.mutable_useridlist(); }),
        Case<Pb::DeleteHistoryPush>("an empty map is not written", "", [](auto& m) { m.mutable_usermap(); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    // The value alone cannot show the difference: lastonline() gives 0 both when the field is
    // missing and when it was sent as 0, so callers that care must ask has_lastonline().
    const auto absent = Parse<Pb::UserInfo>("");
    EXPECT_FALSE(absent.has_lastonline());
    EXPECT_FALSE(absent.has_position());
    EXPECT_EQ(absent.lastonline(), 0);
    const auto present = Parse<Pb::UserInfo>(Hex("a8 06 00"));
    EXPECT_TRUE(present.has_lastonline());
    EXPECT_FALSE(Parse<Pb::ConfigRet>("").has_result());
    EXPECT_TRUE(Parse<Pb::ConfigRet>(Hex("0a 00")).has_result());
}

TEST(SchemaConventionsTest, FieldsAreWrittenInAscendingNumberOrderAndUndeclaredOnesLast) {
    // Declared fields come out in number order whatever order they arrive
    // in; the retained field 1 of AnotherLoginPush follows them.
    Pb::AnotherLoginPush push;
    // The setters run from the highest field number to the lowest, so the expected bytes cannot
    // come from call order.
    push.set_myclientid("m");
    push.set_uid(3);
    push.set_appid(2);
    ExpectBothWays({"declared order", std::make_shared<Pb::AnotherLoginPush>(push), "10 02 18 03 2a 01 6d"});

    // The same three fields arrive as 5, 3, 2 and are written back as 2, 3, 5.
    ExpectDecodes("2a 01 6d 18 03 10 02", push, "10 02 18 03 2a 01 6d");
}

// A varint byte carries seven bits. A negative int32 is widened to 64 bits first, so it fills nine
// bytes and puts the last bit in a tenth, 01. The int32 maximum has 31 bits: four full bytes and
// 07 for the remaining three.
TEST(SchemaConventionsTest, NumbersAreVarintsWithNegativesSignExtendedToTenBytes) {
    const WireCase cases[] = {
        Case<Pb::NetMsg>("int32 -1 takes ten bytes", "18 ff ff ff ff ff ff ff ff ff 01",
                         [](auto& m) { m.set_reqid(-1); }),
        Case<Pb::NetMsg>("int32 max takes five", "18 ff ff ff ff 07", [](auto& m) { m.set_reqid(2147483647); }),
        Case<Pb::CommonResult>("a negative enumeration value takes ten bytes", "10 e8 f8 ff ff ff ff ff ff ff 01",
                               [](auto& m) { m.set_opcode(Pb::OtherHasSendVoteMail); }),
        Case<Pb::WSPingReq>("int64 time", "18 80 d0 95 ff bc 31", [](auto& m) { m.set_pingtime(1700000000000); }),
        Case<Pb::MutedPush>("negative int64", "20 ff ff ff ff ff ff ff ff ff 01", [](auto& m) { m.set_duration(-1); }),
        Case<Pb::CommonResult>("bool true is 1", "08 01", [](auto& m) { m.set_success(true); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    // A bool is true for a nonzero varint and is written back as 01. In 80 01, which is 128, the
    // first byte carries only zero bits, so a reader that stopped there would get false.
    Pb::CommonResult truthy;
    truthy.set_success(true);
    ExpectDecodes("08 02", truthy, "08 01");
    ExpectDecodes("08 80 01", truthy, "08 01");
}

TEST(SchemaConventionsTest, EnumerationsAreOpen) {
    Pb::CommonResult result;
    result.set_opcode(static_cast<Pb::CommonOpCode>(12345));
    ExpectBothWays({"undeclared code", std::make_shared<Pb::CommonResult>(result), "10 b9 60"});
    EXPECT_EQ(Parse<Pb::CommonResult>(Hex("10 b9 60")).opcode(), 12345);
    // The largest int32 is also kept as it stands, though it lies far outside the small codes used
    // elsewhere.
    EXPECT_EQ(Parse<Pb::CommonResult>(Hex("10 ff ff ff ff 07")).opcode(), 2147483647);
}

TEST(SchemaConventionsTest, RepeatedNumbersAreWrittenPackedAndReadInEitherForm) {
    Pb::UserInfoReq ids;
    ids.add_useridlist(1);
    ids.add_useridlist(300);
    ids.add_useridlist(-1);
    // One tag and one length cover the whole list: 0d is 13, made of one byte for 1, two for 300
    // (ac 02) and ten for -1.
    ExpectBothWays({"packed", std::make_shared<Pb::UserInfoReq>(ids), "0a 0d 01 ac 02 ff ff ff ff ff ff ff ff ff 01"});

    // Tag 08 is the same field 1 with the varint wire type, one tag per value. The reader takes
    // this form too, but writing always yields the packed one.
    ExpectDecodes("08 01 08 ac 02 08 ff ff ff ff ff ff ff ff ff 01", ids,
                  "0a 0d 01 ac 02 ff ff ff ff ff ff ff ff ff 01");
    // Both forms mixed, and a list split over several packed runs: values
    // are appended in arrival order.
    ExpectDecodes("08 01 0a 02 ac 02 08 ff ff ff ff ff ff ff ff ff 01", ids,
                  "0a 0d 01 ac 02 ff ff ff ff ff ff ff ff ff 01");
    // The first run holds one byte, the second twelve (two for 300, ten for -1). They are joined
    // into a single run of 13 on output.
    ExpectDecodes("0a 01 01 0a 0c ac 02 ff ff ff ff ff ff ff ff ff 01", ids,
                  "0a 0d 01 ac 02 ff ff ff ff ff ff ff ff ff 01");
}

TEST(SchemaConventionsTest, MapEntriesAreKeyedRecords) {
    Pb::DeleteHistoryPush push;
    (*push.mutable_usermap())[1] = 7;
    // Each entry is a small message in field 2: 04 is its length, 08 01 the key in its field 1 and
    // 10 07 the value in its field 2.
    ExpectBothWays({"one entry", std::make_shared<Pb::DeleteHistoryPush>(push), "12 04 08 01 10 07"});
    // The same key twice: the later value stands.
    ExpectDecodes("12 04 08 01 10 05 12 04 08 01 10 07", push, "12 04 08 01 10 07");
    // An entry may also list its value first.
    ExpectDecodes("12 04 10 07 08 01", push, "12 04 08 01 10 07");

    // Entries differ from plain fields on output: key and value are both written even at 0, so the
    // two-byte entries that arrive here leave as four-byte ones.
    Pb::DeleteHistoryPush defaults;
    (*defaults.mutable_usermap())[0] = 5;
    (*defaults.mutable_usermap())[9] = 0;
    // A missing key or value takes the default.
    ExpectDecodes("12 02 10 05 12 02 08 09", defaults, "12 04 08 00 10 05 12 04 08 09 10 00");
}

TEST(SchemaConventionsTest, UndeclaredFieldsAreKeptAndWrittenBack) {
    struct Row {
        const char* name;
        const char* input;
        const char* written;
    };
    // Retained fields follow the declared ones, so 10 02 moves to the front where it arrived last.
    // In the group row, 10 01 sits between the start tag 0b and the end tag 0c and belongs to the
    // group; appid takes its 2 from the bytes after it.
    const Row rows[] = {
        {"undeclared varint", "10 02 08 07", "10 02 08 07"},
        {"undeclared text", "0a 03 61 62 63 10 02", "10 02 0a 03 61 62 63"},
        {"undeclared fixed64 and fixed32", "91 03 01 02 03 04 05 06 07 08 95 03 09 0a 0b 0c",
         "91 03 01 02 03 04 05 06 07 08 95 03 09 0a 0b 0c"},
        {"undeclared group", "0b 10 01 0c 10 02", "10 02 0b 10 01 0c"},
        // A declared number under another wire type is kept as undeclared,
        // and the declared field stays at its default.
        {"appId sent as text", "12 01 41", "12 01 41"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto push = Parse<Pb::AnotherLoginPush>(Hex(row.input));
        // The expected text also passes through Hex and ToHex, so both sides have the same
        // formatting.
        EXPECT_EQ(ToHex(push.SerializeAsString()), ToHex(Hex(row.written)));
        const Pb::AnotherLoginPush copy(push);
        EXPECT_EQ(copy.SerializeAsString(), push.SerializeAsString()) << "a copy keeps them";
        Pb::AnotherLoginPush merged;
        merged.MergeFrom(push);
        EXPECT_EQ(merged.SerializeAsString(), push.SerializeAsString()) << "a merge keeps them";
        Pb::AnotherLoginPush without;
        // With appid copied over, the retained fields are the only difference left between the two
        // messages, so equality has to look at them.
        without.set_appid(push.appid());
        EXPECT_FALSE(push == without) << "they take part in equality";
    }
    // Tag 12 is field 2 with a length, whereas appid is read from tag 10, field 2 as a varint.
    EXPECT_EQ(Parse<Pb::AnotherLoginPush>(Hex("12 01 41")).appid(), 0);
}

TEST(SchemaConventionsTest, MalformedInputIsRefused) {
    struct Row {
        const char* name;
        const char* input;
    };
    // Each row breaks one rule of the wire format. For example, 0a 05 promises five bytes but two
    // follow, 80 announces another tag byte that never comes, and 21 starts a fixed64 that needs
    // eight bytes and gets three.
    const Row rows[] = {
        {"length past the end", "0a 05 41 42"},
        {"truncated varint", "18 ff ff"},
        {"truncated tag", "80"},
        {"varint longer than ten bytes", "18 ff ff ff ff ff ff ff ff ff ff 01"},
        {"field number 0", "00 01"},
        {"wire type 6", "0e"},
        {"wire type 7", "0f"},
        {"end of group never opened", "0c"},
        {"group never closed", "2b 08 01"},
        {"truncated fixed64", "21 01 02 03"},
        {"truncated fixed32", "25 01 02"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(Parse<Pb::NetMsg>(Hex(row.input)), Framework::FormatException);
    }
    // The outer length 3 is correct; it is the inner text that claims 5 bytes with one left. The
    // inner bounds must therefore be checked too.
    EXPECT_THROW(Parse<Pb::ConfigRet>(Hex("0a 03 1a 05 41")), Framework::FormatException)
        << "length inside an inner message past its end";
    // The position reported is that of the field's tag, byte 0, not of the length byte after it.
    // The whole text is compared, so rewording the message breaks this test.
    EXPECT_EQ(Framework::Testing::MessageOf<Framework::FormatException>([] { Parse<Pb::NetMsg>(Hex("0a 05 41 42")); }),
              "Cannot parse protobuf.NetMsg: length 5 at byte 0 runs past the end");
}

TEST(SchemaConventionsTest, MergingFollowsPresence) {
    Pb::UserInfo target;
    target.set_userid(1);
    target.set_username("old");
    target.set_lastonline(50);
    target.set_position("here");

    Pb::UserInfo incoming;
    incoming.set_username("");  // implicit default: leaves "old"
    incoming.set_level(3);
    incoming.set_lastonline(0);  // present optional: overwrites

    // The merge goes into a copy, because target is needed unchanged as the starting point for the
    // merge from bytes below.
    Pb::UserInfo merged(target);
    merged.MergeFrom(incoming);
    EXPECT_EQ(merged.userid(), 1);
    EXPECT_EQ(merged.username(), "old");
    EXPECT_EQ(merged.level(), 3);
    EXPECT_TRUE(merged.has_lastonline());
    EXPECT_EQ(merged.lastonline(), 0);
    EXPECT_EQ(merged.position(), "here");

    // Merging bytes follows the same rules, even where the bytes carry an
    // implicit field at its default.
    Pb::UserInfo fromBytes(target);
    // These bytes are an empty username, level 3 and lastonline 0. The result has to match the
    // object merge above, so "old" survives and 50 becomes 0.
    Merge(fromBytes, Hex("12 00 28 03 a8 06 00"));
    EXPECT_EQ(ToHex(Deterministic(fromBytes)), ToHex(Deterministic(merged)));
}

TEST(SchemaConventionsTest, MergingCombinesMessagesListsAndMaps) {
    Pb::UserInfoRet target;
    target.add_resultlist()->set_userid(1);
    // List entries are appended, not merged by position: the incoming entry with userid 2 becomes
    // the second element and leaves the first alone.
    Merge(target, Hex("0a 02 10 02"));
    ASSERT_EQ(target.resultlist_size(), 2);
    EXPECT_EQ(target.resultlist(1).userid(), 2);

    Pb::DeleteHistoryPush map;
    (*map.mutable_usermap())[1] = 1;
    (*map.mutable_usermap())[2] = 2;
    // Key 2 already exists and changes from 2 to 9, key 3 is new and key 1 stays, which gives
    // three entries.
    Merge(map, Hex("12 04 08 02 10 09 12 04 08 03 10 03"));
    EXPECT_EQ(map.usermap().size(), 3u);
    EXPECT_EQ(map.usermap().at(2), 9);

    // A singular message field that occurs twice is the merge of both
    // occurrences; a scalar that occurs twice keeps the last value.
    const auto ret = Parse<Pb::ConfigRet>(Hex("0a 02 08 01 0a 03 1a 01 78 12 01 61 12 01 62"));
    EXPECT_TRUE(ret.result().success());
    EXPECT_EQ(ret.result().extramsg(), "x");
    EXPECT_EQ(ret.config(), "b");

    // Merging into an absent message field creates it.
    Pb::ConfigRet empty;
    Merge(empty, Hex("0a 00"));
    EXPECT_TRUE(empty.has_result());
}

TEST(SchemaConventionsTest, AFailedMergeLeavesTheTargetUnchanged) {
    Pb::UserInfoRet target;
    target.add_resultlist()->set_userid(1);
    // The snapshot is needed because the first incoming entry is valid: a merge that wrote
    // straight into the target would already have added it when the second entry fails.
    const std::string before = target.SerializeAsString();
    // A good first entry, then a truncated one.
    EXPECT_THROW(Merge(target, Hex("0a 02 10 02 0a 05 10")), Framework::FormatException);
    EXPECT_EQ(target.SerializeAsString(), before);
}

TEST(SchemaConventionsTest, CopiesAreDeep) {
    Pb::UserInfoRet original;
    auto* entry = original.add_resultlist();
    entry->mutable_userinfo()->set_username("a");
    entry->mutable_result()->set_success(true);

    Pb::UserInfoRet copy(original);
    // The change is made two levels down, inside a list entry's own message, so a copy that shared
    // nested messages would show "b" in the original. The entry added next checks the list itself
    // in the same way.
    copy.mutable_resultlist(0)->mutable_userinfo()->set_username("b");
    copy.add_resultlist();
    EXPECT_EQ(original.resultlist_size(), 1);
    EXPECT_EQ(original.resultlist(0).userinfo().username(), "a");
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

// emoji_reply.proto: emoji replies on messages, their push and their queries.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Pins the bytes of emoji replies, their pushes and their queries in hand-written hex. The first
// test pairs filled messages with their bytes and hands the pairs to ExpectBothWays. The others
// start from bytes that differ in packing, presence, repeated keys or undeclared fields, and look
// at what parsing makes of them. The constant is the four UTF-8 bytes of the emoji, which is why
// its field shows up as 32 04 or 12 04 followed by f0 9f 91 8d.
constexpr auto kThumbsUp = "\xf0\x9f\x91\x8d";  // U+1F44D

// In the hex a tag is the field number times 8 plus the wire type, so 1a is field 3 with a length
// and 20 is field 4 with a varint. In the channel map case b is inserted before a but a is
// expected first, so the case relies on an encoding that sorts map keys.
TEST(EmojiReplyProtoTest, EmojiReplyBytes) {
    const WireCase cases[] = {
        Case<Pb::EmojiReq>("a reply starts at field 3", "1a 01 63 20 01 28 ac 02 32 04 f0 9f 91 8d 38 01",
                           [](auto& m) {
                               m.set_channelid("c");
                               m.set_channeltype(1);
                               // 300 takes two varint bytes: 44 with the continuation bit is ac,
                               // then 02, and 44 + 2 * 128 = 300.
                               m.set_msgid(300);
                               m.set_emoji(kThumbsUp);
                               m.set_isadd(true);
                           }),
        Case<Pb::EmojiReq>("a withdrawal carries no field 7", "1a 01 63 20 01 28 ac 02 32 04 f0 9f 91 8d",
                           [](auto& m) {
                               m.set_channelid("c");
                               m.set_channeltype(1);
                               m.set_msgid(300);
                               m.set_emoji(kThumbsUp);
                               // False is the default of a field without presence, so setting it
                               // writes nothing. A withdrawal is told by the absence of 38 01.
                               m.set_isadd(false);
                           }),
        Case<Pb::EmojiRet>("refused: no replies left", "0a 0b 10 ac fe ff ff ff ff ff ff ff 01",
                           [](auto& m) { m.mutable_result()->set_opcode(Pb::NoEmojiReplyRemaining); }),
        Case<Pb::EmojiDelta>("one user adds", "08 ac 02 12 04 f0 9f 91 8d 1a 01 2a", [](auto& m) {
            m.set_msgid(300);
            m.set_emoji(kThumbsUp);
            m.add_addusers(42);
        }),
        Case<Pb::EmojiDelta>("one user withdraws", "08 ac 02 12 04 f0 9f 91 8d 22 01 2a", [](auto& m) {
            m.set_msgid(300);
            m.set_emoji(kThumbsUp);
            m.add_delusers(42);
        }),
        Case<Pb::EmojiDelta>("both lists packed, a large id too", "1a 02 2a 2b 22 06 80 d0 95 ff bc 31", [](auto& m) {
            m.add_addusers(42);
            m.add_addusers(43);
            // A packed list has one tag and then the length of its payload in bytes, not the
            // number of ids: this single id fills 06 bytes.
            m.add_delusers(1700000000000);
        }),
        Case<Pb::EmojiDelta>("empty lists write nothing", "", [](auto& m) {
            // Touching a repeated field without adding to it leaves no trace, as lists have no
            // presence.
            m.mutable_addusers();
            m.mutable_delusers();
        }),
        Case<Pb::EmojiDelta>("an empty channelId is written", "2a 00", [](auto& m) { m.set_channelid(""); }),
        Case<Pb::EmojiReplyPush>("a push starts at field 2", "10 03 1a 01 77 22 08 08 05 12 01 61 1a 01 2a",
                                 [](auto& m) {
                                     m.set_channeltype(3);
                                     m.set_channelid("w");
                                     // The delta lands in field 4 with its own length in front: 08
                                     // counts the eight bytes from 08 05 to 1a 01 2a.
                                     auto* delta = m.add_deltas();
                                     delta->set_msgid(5);
                                     delta->set_emoji("a");
                                     delta->add_addusers(42);
                                 }),
        Case<Pb::EmojiReplyPush>("deltas keep the server's order", "1a 01 77 22 02 08 06 22 02 08 05", [](auto& m) {
            m.set_channelid("w");
            // The higher id is added first, so a list sorted by id would give other bytes.
            m.add_deltas()->set_msgid(6);
            m.add_deltas()->set_msgid(5);
        }),
        Case<Pb::ChannelEmojiMsgReq>("a channel's replies since a time", "0a 01 77 10 80 d0 95 ff bc 31",
                                     [](auto& m) {
                                         m.set_channelid("w");
                                         m.set_fromtime(1700000000000);
                                     }),
        Case<Pb::ChannelEmojiMsgRet>("message ids under the two-byte tag", "0a 02 08 01 10 01 a2 06 03 05 ac 02",
                                     [](auto& m) {
                                         m.mutable_result()->set_success(true);
                                         m.set_servertime(1);
                                         // Field 100 with a length has the tag 100 * 8 + 2 = 802,
                                         // written as a2 06. The payload 05 ac 02 is three bytes
                                         // for two ids.
                                         m.add_msgids(5);
                                         m.add_msgids(300);
                                     }),
        Case<Pb::MsgEmojiRecordReq>("given messages", "0a 02 05 06", [](auto& m) {
            m.add_msgids(5);
            m.add_msgids(6);
        }),
        Case<Pb::MsgEmojiRecordRet>("fields 1 and 4 only", "0a 02 08 01 22 02 08 05", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.add_deltas()->set_msgid(5);
        }),
        Case<Pb::ChannelBatchEmojiMsgReq>("two channels", "0a 05 0a 01 61 10 01 0a 05 0a 01 62 10 02", [](auto& m) {
            (*m.mutable_channelmap())["b"] = 2;
            (*m.mutable_channelmap())["a"] = 1;
        }),
        Case<Pb::ChannelBatchEmojiMsgRet>("every delta under the two-byte tag", "10 02 a2 06 02 08 05 a2 06 02 08 06",
                                          [](auto& m) {
                                              m.set_servertime(2);
                                              // Messages cannot be packed, so both deltas repeat
                                              // the tag a2 06 with a length of their own, unlike
                                              // the id list under the same tag above.
                                              m.add_deltas()->set_msgid(5);
                                              m.add_deltas()->set_msgid(6);
                                          }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// A parser must take a repeated number packed or as one tag per value, even mixed, and join the
// pieces in the order they arrive. The third argument is the packed form.
TEST(EmojiReplyProtoTest, PackedIdsAlsoReadUnpacked) {
    Pb::EmojiDelta delta;
    delta.add_addusers(42);
    delta.add_addusers(43);
    delta.add_delusers(44);
    ExpectDecodes("18 2a 18 2b 20 2c", delta, "1a 02 2a 2b 22 01 2c");
    // The added users come in two pieces, 42 plain under 18 and 43 packed under 1a, with the
    // withdrawn user between them.
    ExpectDecodes("18 2a 22 01 2c 1a 01 2b", delta, "1a 02 2a 2b 22 01 2c");

    Pb::ChannelEmojiMsgRet ret;
    ret.add_msgids(5);
    ret.add_msgids(300);
    // a0 06 is 800, field 100 as a plain varint, in place of the packed 802.
    ExpectDecodes("a0 06 05 a0 06 ac 02", ret, "a2 06 03 05 ac 02");
}

TEST(EmojiReplyProtoTest, ChannelIdOfADeltaKeepsItsPresence) {
    const auto absent = Parse<Pb::EmojiDelta>(Hex("08 05"));
    EXPECT_FALSE(absent.has_channelid());
    EXPECT_EQ(absent.channelid(), "");
    const auto empty = Parse<Pb::EmojiDelta>(Hex("08 05 2a 00"));
    EXPECT_TRUE(empty.has_channelid());
    EXPECT_EQ(empty.channelid(), "");
    // This equality ignores presence, so it cannot replace the has_channelid() checks above.
    EXPECT_TRUE(absent == empty) << "an absent optional reads as its default";
}

// An entry without field 2 takes the value 0, and writing it back spells that value out, so the
// entry grows from 03 to 05 bytes.
TEST(EmojiReplyProtoTest, ChannelMapEntriesTakeDefaultsAndTheLaterValue) {
    Pb::ChannelBatchEmojiMsgReq noValue;
    (*noValue.mutable_channelmap())["a"] = 0;
    ExpectDecodes("0a 03 0a 01 61", noValue, "0a 05 0a 01 61 10 00");

    // When a key comes twice the last entry wins: a is 1, then 9, and a single entry with 9 is
    // written.
    Pb::ChannelBatchEmojiMsgReq later;
    (*later.mutable_channelmap())["a"] = 9;
    ExpectDecodes("0a 05 0a 01 61 10 01 0a 05 0a 01 61 10 09", later, "0a 05 0a 01 61 10 09");
}

// Numbers that the schema does not declare survive parsing and are written again after the
// declared fields. In the last case 10 04 therefore moves behind 22 00.
TEST(EmojiReplyProtoTest, SkippedNumbersAreKeptAsUndeclared) {
    const UndeclaredCase cases[] = {
        Undeclared<Pb::EmojiReq>("EmojiReq fields 1 and 2", "08 07 12 01 78 1a 01 63", "1a 01 63 08 07 12 01 78"),
        Undeclared<Pb::EmojiReplyPush>("EmojiReplyPush field 1", "08 01 10 03", "10 03 08 01"),
        Undeclared<Pb::MsgEmojiRecordRet>("MsgEmojiRecordRet field 2", "10 04 22 00", "22 00 10 04"),
    };
    for (const auto& c : cases) ExpectKeptAsUndeclared(c);
    // Undeclared bytes in front must not disturb the declared field that follows.
    EXPECT_EQ(Parse<Pb::EmojiReq>(Hex("08 07 1a 01 63")).channelid(), "c");
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

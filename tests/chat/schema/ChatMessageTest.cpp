// chat-message.proto: chat messages and sending, history and read marks,
// deletion and forwarding, reports, emoji configuration and the assistant.

#include "WireFixture.h"

#include "chat/schema/MessageExtra.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Negative int32 and int64 values are sign-extended to 64 bits before varint encoding, so -1
// becomes nine full 7-bit groups plus a final 01. That is ten bytes after the tag, whatever the
// declared width.
constexpr const char* kMinusOne = "ff ff ff ff ff ff ff ff ff 01";

// The parts are std::string so that kMinusOne, a variable rather than a literal, can sit between
// string literals, which adjacent-literal concatenation cannot do. A space follows each part, the
// last one included, so two byte pairs never run together and the result ends in a blank.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& part : parts) out += part + " ";
    return out;
}

// The expected hex can be read by hand: a tag is the field number times 8 plus the wire type, so
// 0x12 is field 2, length-delimited, and 0x50 is field 10, varint. Numbers from 16 upwards need a
// two-byte tag: field 100 with wire type 2 is 802, written a2 06.
TEST(ChatMessageProtoTest, MessageRecordsAndSendingBytes) {
    // A row holds a label, the expected bytes and a lambda that fills a message of the named type.
    // Expected bytes follow field numbers, not the order in which the lambda calls the setters.
    const WireCase cases[] = {
        Case<Pb::MessageInfoCommonPart>(
            "a private text message with every field",
            Join({"08", kMinusOne, "12 06 50 37 5f 31 5f 32 1a 02 68 69 20 01 28 80 d0 95 ff bc 31 30 01 38 e8 07",
                  "40 09 48 02 50 02 a2 06 02 50 00"}),
            [](auto& m) {
                // Costs eleven bytes, 08 and then the ten of kMinusOne, because the field is a
                // plain signed varint without zigzag coding.
                m.set_channeltype(-1);
                m.set_channelid("P7_1_2");
                m.set_content("hi");
                m.set_type(Pb::Text);
                // The millisecond value goes beyond 32 bits and takes six varint bytes, 80 d0 95
                // ff bc 31. A 32-bit field would cut it short.
                m.set_sendlocaltime(1700000000000);
                m.set_senderuserid(1);
                // 1000 is 104 + 7 * 128, so the bytes are e8 07: the low group comes first with
                // its continuation bit set.
                m.set_gametype(1000);
                m.set_serverid(9);
                m.set_receiverid(2);
                m.set_deletetype(2);
                // The extra is carried as opaque bytes with its own length, a2 06 02 50 00. The
                // inner 50 00 looks like this message's deleteType 0 but must not be read as one.
                m.set_extra(Hex("50 00"));
            }),
        Case<Pb::MessageInfoCommonPart>("a red-packet notice from the system",
                                        "20 07 30 ff 9f 94 a5 8d 1d 38 e9 07", [](auto& m) {
                                            m.set_type(Pb::System);
                                            // A twelve-digit id needs six varint bytes, ff 9f 94
                                            // a5 8d 1d, which holds the sender field to 64 bits.
                                            m.set_senderuserid(999999999999);
                                            m.set_gametype(1001);
                                        }),
        Case<Pb::MessageInfoCommonPart>("deleteType 0 is written under tag 80", "50 00",
                                        [](auto& m) { m.set_deletetype(0); }),
        Case<Pb::MessageInfoCommonPart>("an empty extra is written under tags 162 6", "a2 06 00",
                                        [](auto& m) { m.set_extra(""); }),
        Case<Pb::MessageInfoServerPart>("the service's part", "08 88 27 10 80 d0 95 ff bc 31 18 03", [](auto& m) {
            // 5000 is 8 + 39 * 128 and is written 88 27. The same pair stands for message id 5000
            // in the tables below, and 89 27 for 5001.
            m.set_messageid(5000);
            m.set_servertime(1700000000000);
            m.set_messageindex(3);
        }),
        Case<Pb::SenderInfo>("an empty serverUserInfo is written under tag 26", "08 2a 12 02 08 2a 1a 00",
                             [](auto& m) {
                                 m.set_userid(42);
                                 m.mutable_userinfo()->set_userid(42);
                                 // Calling the mutable accessor is enough to make a singular
                                 // submessage present, even when nothing is set in it. It is then
                                 // written as a tag and length 0, here 1a 00.
                                 m.mutable_serveruserinfo();
                             }),
        Case<Pb::SendMessageReq>("an empty openId and an empty common part are written", "0a 00 12 00",
                                 [](auto& m) {
                                     // The common part is created before openId is set, yet the
                                     // expected bytes start with openId, field 1.
                                     m.mutable_commonpart();
                                     m.set_openid("");
                                 }),
        Case<Pb::SendMessageRet>("a refused send with its server part",
                                 Join({"0a 0e 10 b6 fe ff ff ff ff ff ff ff 01 1a 01 6d", "12 03 08 88 27"}),
                                 [](auto& m) {
                                     // success stays false and so is absent from the result. Mute
                                     // is a negative code: b6 fe ff ... 01 decodes to -202 and
                                     // takes ten bytes, giving the result its length of 0e (1 + 10
                                     // for the code, 3 for the message).
                                     m.mutable_result()->set_opcode(Pb::Mute);
                                     m.mutable_result()->set_extramsg("m");
                                     m.mutable_serverpart()->set_messageid(5000);
                                 }),
        Case<Pb::BatchSendMessageReq>(
            "a batch to two receivers, deleteType under tag 64, receivers under tags 170 6",
            Join({"08", kMinusOne, "12 02 68 69 18 01 20 05 28 01 38 09 40 00 a2 06 00",
                  "aa 06 0a 0a 06 50 37 5f 31 5f 32 10 02", "aa 06 00"}),
            [](auto& m) {
                // The field numbers here do not match those of MessageInfoCommonPart. Type is
                // field 3 instead of 4, senderUserId 5 instead of 6, and serverId 7 instead of 8,
                // so bytes of one message cannot be reused for the other.
                m.set_channeltype(-1);
                m.set_content("hi");
                m.set_type(Pb::Text);
                m.set_sendlocaltime(5);
                m.set_senderuserid(1);
                m.set_serverid(9);
                // Tag 40 is deleteType in this request but serverId in MessageInfoCommonPart,
                // where deleteType has tag 50. The explicit 0 has presence and is written as 40
                // 00.
                m.set_deletetype(0);
                m.set_extra("");
                auto* first = m.add_receivelist();
                first->set_channelid("P7_1_2");
                first->set_receiverid(2);
                // A receiver with nothing set still counts as an element and is written as aa 06
                // 00. Dropping it would change the list's size on the reading side.
                m.add_receivelist();
            }),
        Case<Pb::BatchSendMessageReq>("an empty receiver list writes nothing", "", [](auto& m) {
            // Unlike a singular submessage, a repeated field has no presence of its own. Asking
            // for the mutable list adds no element, so no bytes appear.
            m.mutable_receivelist();
        }),
        Case<Pb::BatchSendMessageRet>("accepted receivers packed under tag 18, their server parts in order",
                                      "0a 02 08 01 12 02 02 03 1a 05 08 88 27 10 01 1a 03 08 89 27", [](auto& m) {
                                          m.mutable_result()->set_success(true);
                                          // Numeric elements share one tag and one byte length, 12
                                          // 02 02 03, whereas the submessages added below repeat
                                          // their tag 1a for each element.
                                          m.add_successlist(2);
                                          m.add_successlist(3);
                                          auto* first = m.add_serverpart();
                                          first->set_messageid(5000);
                                          first->set_servertime(1);
                                          // serverTime is left unset in the second part, so its
                                          // length is 03 against 05 for the first. Nothing but
                                          // position ties a server part to its neighbours.
                                          m.add_serverpart()->set_messageid(5001);
                                      }),
        Case<Pb::NewMessagePush>("a new message with its sender",
                                 "0a 0b 0a 05 08 01 1a 01 78 12 02 08 07 12 02 08 03", [](auto& m) {
                                     // Lengths nest from the inside out: the common part is 5
                                     // bytes, the server part 2, and with a tag and a length for
                                     // each of them messageInfo comes to 7 + 4 = 11, the 0b after
                                     // the first tag.
                                     m.mutable_messageinfo()->mutable_commonpart()->set_channeltype(1);
                                     m.mutable_messageinfo()->mutable_commonpart()->set_content("x");
                                     m.mutable_messageinfo()->mutable_serverpart()->set_messageid(7);
                                     m.mutable_senderinfo()->set_userid(3);
                                 }),
        Case<Pb::NewMessageListPush>("no elements is empty", "", [](auto&) {}),
        Case<Pb::NewMessageListPush>("an empty element is one element of length 0", "0a 00 0a 02 61 62", [](auto& m) {
            // The rule that drops empty values applies to singular fields without presence.
            // Elements of a repeated field are written even when empty, as 0a 00, so count and
            // order survive.
            m.add_messages("");
            m.add_messages("ab");
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// Values alone cannot show these differences, since an unset field reads as the same 0 or empty
// string as one sent with that value. The has_ accessors tell the two apart, and callers that care
// must ask them.
TEST(ChatMessageProtoTest, OptionalFieldsOfSendingKeepTheirPresence) {
    // The input sets channelType alone, so both optional getters fall back to their defaults while
    // their has_ accessors stay false.
    const auto none = Parse<Pb::MessageInfoCommonPart>(Hex("08 01"));
    EXPECT_FALSE(none.has_deletetype());
    EXPECT_EQ(none.deletetype(), 0);
    EXPECT_FALSE(none.has_extra());
    EXPECT_EQ(none.extra(), "");

    // Both fields arrive with default values, 50 00 for deleteType and a2 06 00 for extra, and
    // must still count as present.
    auto present = Parse<Pb::MessageInfoCommonPart>(Hex("50 00 a2 06 00"));
    EXPECT_TRUE(present.has_deletetype());
    EXPECT_TRUE(present.has_extra());
    // Clearing removes presence as well as the value. Setting an empty string instead would leave
    // a2 06 00 in the output.
    present.clear_extra();
    EXPECT_EQ(ToHex(present.SerializeAsString()), "50 00");

    EXPECT_TRUE(Parse<Pb::BatchSendMessageReq>(Hex("40 00")).has_deletetype());
    EXPECT_FALSE(Parse<Pb::BatchSendMessageReq>("").has_deletetype());
    EXPECT_TRUE(Parse<Pb::SendMessageReq>(Hex("12 00")).has_openid());
    EXPECT_FALSE(Parse<Pb::SendMessageReq>("").has_openid());
    EXPECT_FALSE(Parse<Pb::SendMessageReq>("").has_commonpart());
    EXPECT_TRUE(Parse<Pb::SenderInfo>(Hex("1a 00")).has_serveruserinfo());
    EXPECT_FALSE(Parse<Pb::SenderInfo>(Hex("08 2a")).has_serveruserinfo());

    const auto list = Parse<Pb::NewMessageListPush>(Hex("0a 00"));
    // A fatal assertion, because reading messages(0) from an empty list would be out of range.
    ASSERT_EQ(list.messages_size(), 1);
    EXPECT_EQ(list.messages(0), "");
}

// Three kinds of container meet here: id lists packed under one tag, strings with one tag per
// element, and maps written as repeated entry messages with the key in field 1 and the value in
// field 2.
TEST(ChatMessageProtoTest, HistoryAndReadMarkBytes) {
    const WireCase cases[] = {
        Case<Pb::HistoryMsgReq>("an empty request is empty", "", [](auto&) {}),
        Case<Pb::HistoryMsgReq>("ids packed under tag 10", "0a 04 88 27 89 27", [](auto& m) {
            m.add_msgidlist(5000);
            m.add_msgidlist(5001);
        }),
        Case<Pb::HistoryMsgRet>("messages with both user maps",
                                "0a 05 08 01 10 d9 04 12 04 12 02 08 07 1a 06 08 03 12 02 08 03 22 06 08 03 12 02 08 03",
                                [](auto& m) {
                                    m.mutable_result()->set_success(true);
                                    // The code is written as d9 04, which is 89 + 4 * 128 = 601.
                                    // The id variant further down uses f5 03, which is 501, so the
                                    // two success codes are not interchangeable.
                                    m.mutable_result()->set_opcode(Pb::LoadHistoryMsgSuccess);
                                    m.add_msglist()->mutable_serverpart()->set_messageid(7);
                                    (*m.mutable_usermap())[3].set_userid(3);
                                    (*m.mutable_sendusermap())[3].set_userid(3);
                                }),
        Case<Pb::HistoryMsgIdReq>("the value 0 the client sends is written inside the entry",
                                  "0a 06 0a 02 77 31 10 00", [](auto& m) { (*m.mutable_channelmsgidmap())["w1"] = 0; }),
        Case<Pb::HistoryMsgIdReq>("needReadMark true is tag 16 value 1", "10 01",
                                  [](auto& m) { m.set_needreadmark(true); }),
        Case<Pb::HistoryMsgIdReq>("needReadMark false is not written", "", [](auto& m) { m.set_needreadmark(false); }),
        Case<Pb::HistoryMsgIdRet>("one channel under field 3, ids under tag 26, no read mark as ten bytes",
                                  Join({"1a 1c 0a 05 08 01 10 f5 03 12 02 77 31 1a 04 88 27 89 27 20", kMinusOne}),
                                  [](auto& m) {
                                      auto* info = m.add_channelmsglist();
                                      info->mutable_result()->set_success(true);
                                      info->mutable_result()->set_opcode(Pb::LoadHistoryMsgIdSuccess);
                                      info->set_channelid("w1");
                                      info->add_msgidlist(5000);
                                      info->add_msgidlist(5001);
                                      // A channel without a read mark is sent as -1, not left out.
                                      // The ten-byte value, its tag and the other fields make 7 +
                                      // 4 + 6 + 11 = 28 bytes, the 1c at the front.
                                      info->set_readmark(-1);
                                  }),
        Case<Pb::HistoryMsgIdInfo>("read mark 0 is not written", "12 02 77 31", [](auto& m) {
            m.set_channelid("w1");
            // 0 is the default of a field without presence, so it leaves no bytes and a reader
            // cannot tell it from unset. That is why -1, and not absence, has to express a missing
            // read mark.
            m.set_readmark(0);
        }),
        Case<Pb::SetChannelReadMarkReq>("one read mark", "0a 07 0a 02 77 31 10 89 27",
                                        [](auto& m) { (*m.mutable_channelreadmarkmap())["w1"] = 5001; }),
        Case<Pb::SetChannelReadMarkRet>("the answer is empty", "", [](auto&) {}),
        Case<Pb::SetChannelReadableStartReq>("one readable start", "0a 05 0a 01 61 10 01",
                                             [](auto& m) { (*m.mutable_readablestartmap())["a"] = 1; }),
        Case<Pb::SetChannelReadableStartRet>("the answer is empty", "", [](auto&) {}),
        Case<Pb::TopicSearchReq>("a topic search", "08 07 12 01 6b", [](auto& m) {
            m.set_appid(7);
            m.set_keyword("k");
        }),
        Case<Pb::TopicSearchRet>("topics one field each, an empty one kept", "08 07 12 01 6b 1a 01 61 1a 00",
                                 [](auto& m) {
                                     m.set_appid(7);
                                     m.set_keyword("k");
                                     m.add_topics("a");
                                     // An empty topic keeps its place as 1a 00, while an empty
                                     // keyword, being a singular field without presence, would
                                     // vanish.
                                     m.add_topics("");
                                 }),
        Case<Pb::TopicDetailReq>("a topic's messages asked for", "08 07 12 02 77 31 1a 01 74", [](auto& m) {
            m.set_appid(7);
            m.set_channelid("w1");
            m.set_topic("t");
        }),
        Case<Pb::TopicDetailRet>("ids packed under tag 34", "08 07 12 02 77 31 1a 01 74 22 02 01 02", [](auto& m) {
            m.set_appid(7);
            m.set_channelid("w1");
            m.set_topic("t");
            // The ids sit under field 4 here, but under field 1 in HistoryMsgReq and field 3 in
            // HistoryMsgIdInfo, so the tag differs although the field has the same name.
            m.add_msgidlist(1);
            m.add_msgidlist(2);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// A map entry is an ordinary message on the wire, so a sender may leave out its key or value.
// ExpectDecodes takes the bytes received, the message they should produce and the full form
// expected when it is written again, with both parts spelled out.
TEST(ChatMessageProtoTest, HistoryMapEntriesWithMissingPartsTakeTheirDefaults) {
    Pb::HistoryMsgIdReq zero;
    (*zero.mutable_channelmsgidmap())["w1"] = 0;
    // The entry holds just the key w1 in 4 bytes. It decodes to w1 with value 0, and the rewritten
    // entry grows to 6 bytes by the explicit 10 00.
    ExpectDecodes("0a 04 0a 02 77 31", zero, "0a 06 0a 02 77 31 10 00");

    Pb::HistoryMsgIdReq noKey;
    (*noKey.mutable_channelmsgidmap())[""] = 0;
    // With its key missing the entry is stored under the empty string instead of being thrown
    // away, and the key is then written as 0a 00.
    ExpectDecodes("0a 02 10 00", noKey, "0a 04 0a 00 10 00");
    // An entry of length 0 lacks both parts and lands on the same pair, the empty key with value
    // 0.
    ExpectDecodes("0a 00", noKey, "0a 04 0a 00 10 00");

    // An entry without its value maps the key to an empty record.
    Pb::HistoryMsgRet emptyValues;
    (*emptyValues.mutable_usermap())[3];
    (*emptyValues.mutable_sendusermap())[4];
    // Both maps lack their values. Each rewritten entry gains 12 00, an empty record, and its
    // length goes from 02 to 04.
    ExpectDecodes("1a 02 08 03 22 02 08 04", emptyValues, "1a 04 08 03 12 00 22 04 08 04 12 00");
    const auto decoded = Parse<Pb::HistoryMsgRet>(Hex("22 02 08 04"));
    // Checked first because at() on a missing key does not return, and the next line depends on
    // the entry being there.
    ASSERT_EQ(decoded.sendusermap().count(4), 1u);
    EXPECT_FALSE(decoded.sendusermap().at(4).has_userinfo());

    // A sender listed twice is the later record, not a merge of both.
    Pb::HistoryMsgRet later;
    (*later.mutable_sendusermap())[3].mutable_userinfo()->set_username("b");
    // The first record carries userId 1 and the name "a", the second just the name "b". A merge
    // would keep userId 1 next to "b"; the expected bytes contain no 08 01 inside the value, so
    // the whole earlier record is gone.
    ExpectDecodes("22 0b 08 03 12 07 08 01 12 03 12 01 61 22 09 08 03 12 05 12 03 12 01 62", later,
                  "22 09 08 03 12 05 12 03 12 01 62");
}

// Several of these messages put their main list or map at field 10, tag 52, leaving unused numbers
// below it. The wire type is 2 for packed ids, strings and maps alike, so the tag does not reveal
// which one follows.
TEST(ChatMessageProtoTest, DeletionForwardingAndSearchBytes) {
    const WireCase cases[] = {
        Case<Pb::DeleteMsgReq>("ids packed under tag 82", "08 07 10 02 1a 02 77 31 20 03 52 02 88 27", [](auto& m) {
            m.set_appid(7);
            // deleteType is field 2 in this request, unlike field 10 of the common part and field
            // 8 of the batch request. Field 10 holds the ids here.
            m.set_deletetype(2);
            m.set_channelid("w1");
            m.set_channeltype(3);
            m.add_msgidlist(5000);
        }),
        Case<Pb::DeleteMsgRet>("the answer", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
        Case<Pb::DeleteMsgPush>("delete types keyed by message id under tag 82",
                                "08 03 12 02 77 31 52 05 08 88 27 10 02 52 05 08 89 27 10 00", [](auto& m) {
                                    // Key 5001 is inserted before 5000, but the expected bytes
                                    // list 5000 first: entries are compared in ascending key
                                    // order, not insertion order. The delete type 0 stays visible
                                    // as 10 00, since a map entry writes its value even when it is
                                    // the default.
                                    m.set_channeltype(3);
                                    m.set_channelid("w1");
                                    (*m.mutable_deletemap())[5001] = 0;
                                    (*m.mutable_deletemap())[5000] = 2;
                                }),
        Case<Pb::QueryDeleteMsgReq>("channel ids one field each", "08 07 10 05 1a 01 61 1a 01 62", [](auto& m) {
            m.set_appid(7);
            m.set_lasttime(5);
            // Strings cannot be packed, so the two ids appear as 1a 01 61 and 1a 01 62.
            m.add_channelidlist("a");
            m.add_channelidlist("b");
        }),
        Case<Pb::MsgFlagMap>("an empty flag map is empty", "", [](auto&) {}),
        Case<Pb::MsgFlagMap>("flags under tag 82", "52 04 08 01 10 02", [](auto& m) { (*m.mutable_flagmap())[1] = 2; }),
        Case<Pb::QueryDeleteMsgRet>("flag maps keyed by channel under tag 82",
                                    "0a 02 08 01 52 0c 0a 02 77 31 12 06 52 04 08 01 10 02", [](auto& m) {
                                        // Two maps are nested: the inner entry 08 01 10 02 is
                                        // wrapped in 52 04 to form the flag map, and that 6-byte
                                        // record is the value of the outer entry for w1, whose
                                        // length is 4 + 8 = 12, or 0c.
                                        m.mutable_result()->set_success(true);
                                        (*(*m.mutable_deletemap())["w1"].mutable_flagmap())[1] = 2;
                                    }),
        Case<Pb::ForwardMsgReq>(
            "ids packed under tag 90, channel types under tag 98, showOriginSender false absent",
            Join({"18 05 20 09 52 01 63 5a 02 88 27 62 0f 0a 02 77 31 10", "fe ff ff ff ff ff ff ff ff 01"}),
            [](auto& m) {
                // Without presence, false is the same as never having called the setter, and no
                // bytes are expected for it.
                m.set_showoriginsender(false);
                m.set_sendlocaltime(5);
                m.set_serverid(9);
                m.set_thiscontent("c");
                // A single id is still written in packed form, 5a 02 88 27. The channel types in
                // the next field are map values, where -2 takes ten bytes and brings the entry to
                // 15, or 0f.
                m.add_originmsgidlist(5000);
                (*m.mutable_channelidtype())["w1"] = -2;
            }),
        Case<Pb::ForwardMsgRet>("results keyed by channel under tag 82", "0a 02 08 01 52 06 0a 02 77 31 10 01",
                                [](auto& m) {
                                    m.mutable_result()->set_success(true);
                                    (*m.mutable_channelresult())["w1"] = true;
                                }),
        Case<Pb::ForwardMsgPush>("new ids packed under tag 82",
                                 Join({"0a 02 77 31 10 fe ff ff ff ff ff ff ff ff 01 52 02 01 02"}), [](auto& m) {
                                     m.set_channelid("w1");
                                     // -2 differs from -1 in the first byte alone, fe instead of
                                     // ff; the eight ff bytes and the final 01 are the sign
                                     // extension.
                                     m.set_channeltype(-2);
                                     m.add_newmsgidlist(1);
                                     m.add_newmsgidlist(2);
                                 }),
        Case<Pb::ESSearchReq>("a search", "0a 02 77 31 12 01 6b", [](auto& m) {
            m.set_channelid("w1");
            m.set_keyword("k");
        }),
        Case<Pb::ESSearchRet>("ids packed under tag 18", "0a 02 08 01 12 03 01 ac 02", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.add_msgids(1);
            // 300 is 44 + 2 * 128, written ac 02. The packed length 03 counts bytes, not elements:
            // one byte for id 1 and two for id 300.
            m.add_msgids(300);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(ChatMessageProtoTest, DeletionMapEntriesWithMissingPartsTakeTheirDefaults) {
    // No value: delete type 0; no key: message id 0.
    Pb::DeleteMsgPush push;
    (*push.mutable_deletemap())[5000] = 0;
    (*push.mutable_deletemap())[0] = 2;
    // The first entry has no value and the second no key. The key 0 arrives last but is written
    // first, since 0 sorts before 5000, and both entries come out with key and value in full.
    ExpectDecodes("52 03 08 88 27 52 02 10 02", push, "52 04 08 00 10 02 52 05 08 88 27 10 00");

    Pb::QueryDeleteMsgRet query;
    (*query.mutable_deletemap())["w1"];
    // A message value that is missing becomes an empty flag map, written as 12 00, rather than a
    // missing channel.
    ExpectDecodes("52 04 0a 02 77 31", query, "52 06 0a 02 77 31 12 00");

    // A message listed twice keeps the later delete type.
    Pb::DeleteMsgPush twice;
    (*twice.mutable_deletemap())[5000] = 2;
    // Both entries use key 5000, with types 1 and then 2. One entry remains after decoding, so the
    // map's size can be smaller than the number of entries received.
    ExpectDecodes("52 05 08 88 27 10 01 52 05 08 88 27 10 02", twice, "52 05 08 88 27 10 02");
}

// Text fields behave in two ways here. Language, ugcId and ugcContent have presence and are
// written even when empty, while reasons is a packed list of plain numbers under field 10.
TEST(ChatMessageProtoTest, ReportAndTextCheckBytes) {
    const WireCase cases[] = {
        Case<Pb::MessageReportReq>("a report with a language and two reasons packed under tag 82",
                                   "08 88 27 10 2a 18 01 22 02 77 31 2a 03 41 6e 6e 32 01 68 3a 02 65 6e 52 02 01 06",
                                   [](auto& m) {
                                       m.set_msgid(5000);
                                       m.set_reporteduserid(42);
                                       m.set_source(1);
                                       m.set_channelid("w1");
                                       m.set_username("Ann");
                                       m.set_headpic("h");
                                       m.set_language("en");
                                       m.add_reasons(Pb::Insult);
                                       // Insult is 1 and fraud is 6, giving the packed body 01 06.
                                       // The elements keep the order in which they were added.
                                       m.add_reasons(Pb::fraud);
                                   }),
        Case<Pb::MessageReportReq>("a report of an unknown sender without a language", "08 88 27 10 2a 52 01 00",
                                   [](auto& m) {
                                       m.set_msgid(5000);
                                       m.set_reporteduserid(42);
                                       // Advertisement is 0, yet it is written as 52 01 00. A zero
                                       // inside a repeated field is a real element; losing it
                                       // would turn this report into one without a reason.
                                       m.add_reasons(Pb::Advertisement);
                                   }),
        Case<Pb::MessageReportReq>("empty optional texts are written under tags 58, 90 and 98", "3a 00 5a 00 62 00",
                                   [](auto& m) {
                                       // Tags 3a, 5a and 62 are fields 7, 11 and 12. Each text
                                       // leaves a tag and a length 0, which lets a reader
                                       // distinguish empty from not given.
                                       m.set_language("");
                                       m.set_ugcid("");
                                       m.set_ugccontent("");
                                   }),
        Case<Pb::MessageReportReq>("reason numbers outside the enumeration are carried",
                                   Join({"52 0b 2a", kMinusOne}), [](auto& m) {
                                       // The element type is a plain integer, so numbers without
                                       // an enumerator compile and travel unchanged. The body is 1
                                       // byte for 42 and 10 for -1, hence length 0b.
                                       m.add_reasons(42);
                                       m.add_reasons(-1);
                                   }),
        Case<Pb::MessageReportReq>("no reasons write nothing", "", [](auto& m) { m.mutable_reasons(); }),
        Case<Pb::MessageReportRet>("the remaining count", "0a 02 08 01 12 01 6a 18 04", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_jobid("j");
            m.set_remaintimes(4);
        }),
        Case<Pb::MessageReportRet>("no reports left is absent", "0a 02 08 01", [](auto& m) {
            m.mutable_result()->set_success(true);
            // A count of 0 leaves no trace, so a reader sees the same 0 whether the sender set it
            // or not. Success has to be judged by the result, not by this field being there.
            m.set_remaintimes(0);
        }),
        Case<Pb::ReportRemainReq>("the own user", "08 2a", [](auto& m) { m.set_userid(42); }),
        Case<Pb::ReportRemainRet>("five left", "0a 02 08 01 10 05", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_remaintimes(5);
        }),
        Case<Pb::ReportedCountPush>("a reported count", "08 03", [](auto& m) { m.set_reportedcount(3); }),
        Case<Pb::ReportedCountReq>("its request", "08 2a", [](auto& m) { m.set_userid(42); }),
        Case<Pb::ReportedCountRet>("its answer", "0a 02 08 01 10 03", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_reportedcount(3);
        }),
        Case<Pb::TextCheckReq>("a text to check", "0a 01 74", [](auto& m) { m.set_text("t"); }),
        Case<Pb::TextCheckRet>("not spam is absent", "0a 02 08 01", [](auto& m) {
            m.mutable_result()->set_success(true);
            // As with the count above, a false verdict is not written. The parse after the loop
            // confirms that the missing field reads back as false.
            m.set_isspam(false);
        }),
        Case<Pb::TextCheckRet>("spam", "10 01", [](auto& m) { m.set_isspam(true); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    // The input has just a message id, so the three optional texts must report absence; the next
    // parse sends all three empty and expects the opposite.
    const auto withoutLanguage = Parse<Pb::MessageReportReq>(Hex("08 88 27"));
    EXPECT_FALSE(withoutLanguage.has_language());
    EXPECT_FALSE(withoutLanguage.has_ugcid());
    EXPECT_FALSE(withoutLanguage.has_ugccontent());
    const auto emptyTexts = Parse<Pb::MessageReportReq>(Hex("3a 00 5a 00 62 00"));
    EXPECT_TRUE(emptyTexts.has_language());
    EXPECT_TRUE(emptyTexts.has_ugcid());
    EXPECT_TRUE(emptyTexts.has_ugccontent());
    EXPECT_FALSE(Parse<Pb::TextCheckRet>(Hex("0a 02 08 01")).isspam());
}

// Presence differs between fields that look alike. registrationTime and openId keep an explicit
// default, whereas isCustomerSupport, isGreet, greet and an emoji's id drop theirs.
TEST(ChatMessageProtoTest, EmojiConfigurationAndAssistantBytes) {
    const WireCase cases[] = {
        Case<Pb::EmojiConfigReq>("registrationTime 0 is written under tag 16", "10 00",
                                 [](auto& m) { m.set_registrationtime(0); }),
        Case<Pb::EmojiConfigReq>("group names one field each, an empty one kept", "0a 01 61 0a 00", [](auto& m) {
            m.add_groupnames("a");
            m.add_groupnames("");
        }),
        Case<Pb::EmojiConfigRet>("a group of two emoji",
                                 "0a 02 08 01 12 12 0a 01 67 12 0b 08 01 12 01 6e 1a 01 69 22 01 75 12 00",
                                 [](auto& m) {
                                     m.mutable_result()->set_success(true);
                                     auto* group = m.add_emojigroups();
                                     // The group is 18 bytes, written 12: 3 for its name, 2 + 11
                                     // for the first emoji and 2 for the empty second one.
                                     group->set_groupname("g");
                                     auto* emoji = group->add_emojilist();
                                     emoji->set_id(1);
                                     emoji->set_name("n");
                                     emoji->set_i18n("i");
                                     emoji->set_url("u");
                                     // Adds an emoji with no fields, which is kept as 12 00 at the
                                     // end of the group.
                                     group->add_emojilist();
                                 }),
        Case<Pb::CommonEmoji>("id 0 is absent", "12 01 6e", [](auto& m) {
            // An id of 0 disappears from the bytes, so it cannot be told from an emoji whose id
            // was never set.
            m.set_id(0);
            m.set_name("n");
        }),
        Case<Pb::CustomerSupportSendMessageReq>("an empty common part and openId are written, false is not",
                                                "0a 00 12 00", [](auto& m) {
                                                    m.mutable_commonpart();
                                                    m.set_openid("");
                                                    // The other two fields of this request have presence
                                                    // and appear as 0a 00 and 12 00, but this flag is
                                                    // left out while false. Set to true it becomes 18
                                                    // 01, as in the next case.
                                                    m.set_iscustomersupport(false);
                                                }),
        Case<Pb::CustomerSupportSendMessageReq>("to customer support", "0a 02 08 01 18 01", [](auto& m) {
            m.mutable_commonpart()->set_channeltype(1);
            m.set_iscustomersupport(true);
        }),
        Case<Pb::CustomerSupportSendMessageRet>("its answer", "0a 02 08 01 12 02 08 07", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.mutable_serverpart()->set_messageid(7);
        }),
        Case<Pb::AiAssistantSendMessageReq>("an empty common part is written", "0a 00",
                                            [](auto& m) { m.mutable_commonpart(); }),
        Case<Pb::AiAssistantSendMessageRet>("its answer", "0a 02 08 01 12 02 08 07", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.mutable_serverpart()->set_messageid(7);
        }),
        Case<Pb::AiAssistantLenovoPush>("suggestions one field each, an empty one kept", "0a 01 61 0a 00",
                                        [](auto& m) {
                                            m.add_lenovolist("a");
                                            // Both suggestions must survive, since an element's
                                            // position may be all a reader has to refer to it.
                                            m.add_lenovolist("");
                                        }),
        Case<Pb::GetAiAssistantLenovoReq>("isGreet false is absent", "08 2a", [](auto& m) {
            m.set_userid(42);
            m.set_isgreet(false);
        }),
        Case<Pb::GetAiAssistantLenovoRet>("no texts and no greeting is empty", "", [](auto& m) { m.set_greet(""); }),
        Case<Pb::GetAiAssistantLenovoRet>("texts and a greeting", "0a 01 61 12 02 68 69", [](auto& m) {
            m.add_lenovolist("a");
            m.set_greet("hi");
        }),
        Case<Pb::CheckLastChatTimeReq>("the last chat asked for", "08 2a 10 07", [](auto& m) {
            m.set_otheruserid(42);
            m.set_checkdays(7);
        }),
        Case<Pb::CheckLastChatTimeRet>("its answer", "0a 02 08 01 10 01 18 03", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_haschatindays(true);
            m.set_lastchatdays(3);
        }),
        Case<Pb::GetAIChatFeedbackReq>("feedback asked for", "08 88 27", [](auto& m) { m.set_msgid(5000); }),
        Case<Pb::GetAIChatFeedbackRet>("its answer", "0a 02 08 01 10 01", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.set_canfeedback(1);
        }),
        Case<Pb::DoAIChatFeedBackReq>("negative feedback", Join({"08 88 27 10", kMinusOne}), [](auto& m) {
            m.set_msgid(5000);
            // Negative feedback is one more value encoded in ten bytes; canFeedback in the answer
            // above is a number as well, not a bool, though 1 looks the same for both on the wire.
            m.set_feedback(-1);
        }),
        Case<Pb::DoAIChatFeedBackRet>("its answer", "0a 02 08 01", [](auto& m) { m.mutable_result()->set_success(true); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);

    EXPECT_TRUE(Parse<Pb::EmojiConfigReq>(Hex("10 00")).has_registrationtime());
    // An empty input is a valid message with nothing set. The getter then returns 0, the same
    // value as after 10 00, so has_registrationtime is the sole difference.
    const auto unset = Parse<Pb::EmojiConfigReq>("");
    EXPECT_FALSE(unset.has_registrationtime());
    EXPECT_EQ(unset.registrationtime(), 0);
    EXPECT_TRUE(Parse<Pb::CustomerSupportSendMessageReq>(Hex("12 00")).has_openid());
    EXPECT_TRUE(Parse<Pb::CustomerSupportSendMessageReq>(Hex("0a 00")).has_commonpart());
    EXPECT_TRUE(Parse<Pb::AiAssistantSendMessageReq>(Hex("0a 00")).has_commonpart());
}

// Parsers must accept a repeated number packed, with one tag per element, or both mixed in one
// message, as different senders may use different forms. For one field the tags differ in wire
// type alone: 12 is field 2 packed and 10 is field 2 with a single varint.
TEST(ChatMessageProtoTest, RepeatedNumbersAreWrittenPackedAndReadInEitherForm) {
    struct Row {
        WireCase packed;
        const char* unpacked;  // one tag per element, or the two forms mixed
    };
    const Row rows[] = {
        {Case<Pb::BatchSendMessageRet>("successList", "12 03 02 03 04",
                                       [](auto& m) {
                                           // The second form sends 2 on its own as 10 02 and then
                                           // 3 and 4 packed as 12 02 03 04. The pieces are
                                           // appended to one list in the order they arrive.
                                           m.add_successlist(2);
                                           m.add_successlist(3);
                                           m.add_successlist(4);
                                       }),
         "10 02 12 02 03 04"},
        {Case<Pb::HistoryMsgReq>("HistoryMsgReq.msgIdList", "0a 04 88 27 89 27",
                                 [](auto& m) {
                                     m.add_msgidlist(5000);
                                     m.add_msgidlist(5001);
                                 }),
         "08 88 27 08 89 27"},
        {Case<Pb::HistoryMsgIdInfo>("HistoryMsgIdInfo.msgIdList", "1a 02 01 02",
                                    [](auto& m) {
                                        // Here the mix runs the other way: a packed run holding 1,
                                        // then the single element 18 02.
                                        m.add_msgidlist(1);
                                        m.add_msgidlist(2);
                                    }),
         "1a 01 01 18 02"},
        {Case<Pb::TopicDetailRet>("TopicDetailRet.msgIdList", "22 02 01 02",
                                  [](auto& m) {
                                      m.add_msgidlist(1);
                                      m.add_msgidlist(2);
                                  }),
         "20 01 20 02"},
        {Case<Pb::DeleteMsgReq>("DeleteMsgReq.msgIdList", "52 0c 88 27 ff ff ff ff ff ff ff ff ff 01",
                                [](auto& m) {
                                    m.add_msgidlist(5000);
                                    // A ten-byte element makes the packed length 2 + 10 = 12, or
                                    // 0c. It also catches a reader that stops at 32 bits or
                                    // mistakes the byte length for an element count.
                                    m.add_msgidlist(-1);
                                }),
         "50 88 27 50 ff ff ff ff ff ff ff ff ff 01"},
        {Case<Pb::ForwardMsgPush>("ForwardMsgPush.newMsgIdList", "52 03 01 02 03",
                                  [](auto& m) {
                                      // The list arrives in three pieces, packed 1, single 2 and
                                      // packed 3. A later packed piece must extend the list, not
                                      // replace it.
                                      m.add_newmsgidlist(1);
                                      m.add_newmsgidlist(2);
                                      m.add_newmsgidlist(3);
                                  }),
         "52 01 01 50 02 52 01 03"},
        {Case<Pb::ForwardMsgReq>("ForwardMsgReq.originMsgIdList", "5a 02 88 27",
                                 [](auto& m) { m.add_originmsgidlist(5000); }),
         "58 88 27"},
        {Case<Pb::ESSearchRet>("ESSearchRet.msgIds", "12 03 01 ac 02",
                               [](auto& m) {
                                   m.add_msgids(1);
                                   // Varints of different sizes sit side by side, so element
                                   // boundaries come from the continuation bits and not from a
                                   // fixed width.
                                   m.add_msgids(300);
                               }),
         "10 01 10 ac 02"},
        {Case<Pb::MessageReportReq>("MessageReportReq.reasons", "52 02 01 06",
                                    [](auto& m) {
                                        m.add_reasons(1);
                                        m.add_reasons(6);
                                    }),
         "50 01 50 06"},
    };
    for (const auto& row : rows) {
        ExpectBothWays(row.packed);
        // Placed after ExpectBothWays, so the added label marks failures of the second form alone.
        // It lasts until the end of this iteration.
        SCOPED_TRACE(row.packed.name + ", unpacked");
        // New() gives an empty message of the same concrete type through the base class, which
        // lets one loop serve all rows. The caller owns the result, hence the unique_ptr.
        std::unique_ptr<google::protobuf::Message> decoded(row.packed.message->New());
        // A parse failure surfaces as an exception. The fatal assertion ends the whole test then,
        // so later rows are not run.
        ASSERT_NO_THROW(ParseInto(*decoded, Hex(row.unpacked)));
        EXPECT_TRUE(Equals(*decoded, *row.packed.message)) << ToText(*decoded);
        // However the numbers came in, they go out packed. Passing the expected text through Hex
        // and ToHex evens out its spacing before the strings are compared.
        EXPECT_EQ(ToHex(decoded->SerializeAsString()), ToHex(Hex(row.packed.hex)));
    }
}

// The text follows protobuf's JSON mapping: names in lowerCamelCase, 64-bit integers as quoted
// strings, 32-bit ones as bare numbers, and map keys quoted whatever their type.
TEST(ChatMessageProtoTest, LogTextOfMessagesMapsAndExtras) {
    auto history = std::make_shared<Pb::HistoryMsgRet>();
    history->mutable_result()->set_success(true);
    auto* common = history->add_msglist()->mutable_commonpart();
    common->set_type(Pb::System);
    common->set_senderuserid(999999999999);
    // An explicit 0 is printed because the field has presence. Unset fields such as content and
    // channelType do not show up in the expected text.
    common->set_deletetype(0);
    // Bytes are printed as base64: 50 00 becomes UAA=.
    common->set_extra(Hex("50 00"));
    (*history->mutable_sendusermap())[3].set_userid(3);
    (*history->mutable_sendusermap())[3].mutable_serveruserinfo();

    auto deletion = std::make_shared<Pb::DeleteMsgPush>();
    (*deletion->mutable_deletemap())[5000] = 2;

    auto forward = std::make_shared<Pb::ForwardMsgRet>();
    (*forward->mutable_channelresult())["w1"] = true;

    auto unknownType = std::make_shared<Pb::MessageInfoCommonPart>();
    // The cast makes a value that has no enumerator. It is printed as the bare number 99, whereas
    // known values are printed by name, such as System.
    unknownType->set_type(static_cast<Pb::MessageType>(99));

    // The rows hold different message types through a shared pointer to the common base class, so
    // one loop can print them all.
    const std::pair<std::shared_ptr<google::protobuf::Message>, const char*> rows[] = {
        {history,
         R"({"result":{"success":true},"msgList":[{"commonPart":{"type":"System","senderUserId":"999999999999",)"
         R"("deleteType":0,"extra":"UAA="}}],"sendUserMap":{"3":{"userId":"3","serverUserInfo":{}}}})"},
        {deletion, R"({"deleteMap":{"5000":2}})"},
        {forward, R"({"channelResult":{"w1":true}})"},
        {unknownType, R"({"type":99})"},
    };
    for (const auto& [message, text] : rows) EXPECT_EQ(ToText(*message), text);
}

// The extra is a message serialized into a bytes field of another message, so it is encoded twice
// and has to be decoded in two steps: the push first, then DecodeExtra on its common part.
TEST(ChatMessageProtoTest, TheExtraRoundTripsInsideTheCommonPart) {
    Pb::MessageExtraInfo extra;
    extra.add_atusers()->set_userid(42);
    extra.mutable_atusers(0)->set_username("b");
    extra.mutable_contentinfo()->add_replacewords()->set_text("[@]");
    extra.mutable_titleinfo()->set_text("quoted");
    // These two zeros are set on purpose: they are present but equal to the default, so comparing
    // getters alone would not notice if they were lost on the way.
    extra.set_replyrootmessageid(0);
    extra.set_originsender(0);

    Pb::NewMessagePush push;
    push.mutable_messageinfo()->mutable_commonpart()->set_content("[@] hi");
    push.mutable_messageinfo()->mutable_commonpart()->set_extra(extra.SerializeAsString());

    const auto received = Parse<Pb::NewMessagePush>(push.SerializeAsString());
    const auto& common = received.messageinfo().commonpart();
    ASSERT_TRUE(common.has_extra());
    // Starting from a non-empty text shows that a successful decode clears the reason instead of
    // leaving the old one.
    std::string why = "stale";
    const auto decoded = DecodeExtra(common, &why);
    EXPECT_EQ(why, "");
    EXPECT_TRUE(decoded == extra) << ToText(decoded);
    EXPECT_TRUE(decoded.has_replyrootmessageid());
    EXPECT_TRUE(decoded.has_originsender());
    // The reply message id was never set and must stay absent, in contrast to the two explicit
    // zeros above.
    EXPECT_FALSE(decoded.has_replymessagid());

    // The batch request carries the same bytes under the same number.
    Pb::BatchSendMessageReq batch;
    batch.set_extra(extra.SerializeAsString());
    Pb::MessageExtraInfo fromBatch;
    // This overload takes the raw bytes, fills a message given by the caller and reports success
    // as a bool, while the one used above takes the common part and returns the record.
    EXPECT_TRUE(DecodeExtra(Parse<Pb::BatchSendMessageReq>(batch.SerializeAsString()).extra(), fromBatch));
    EXPECT_TRUE(fromBatch == extra);
}

// An extra of zero bytes is a valid message with no fields, so it is no error. Callers get the
// same empty record with or without the field, and has_extra on the common part is the way to tell
// them apart.
TEST(ChatMessageProtoTest, AbsentAndEmptyExtrasDecodeAlike) {
    const auto absent = Parse<Pb::MessageInfoCommonPart>(Hex("08 01"));
    const auto empty = Parse<Pb::MessageInfoCommonPart>(Hex("08 01 a2 06 00"));
    ASSERT_FALSE(absent.has_extra());
    ASSERT_TRUE(empty.has_extra());
    // Pointers avoid copying the two messages into the list. Both were checked to differ in
    // presence first, so the loop really covers two distinct inputs.
    for (const auto* common : {&absent, &empty}) {
        std::string why;
        const auto extra = DecodeExtra(*common, &why);
        EXPECT_EQ(why, "");
        EXPECT_TRUE(extra == Pb::MessageExtraInfo());
        EXPECT_EQ(extra.atusers_size(), 0);
        EXPECT_FALSE(extra.has_replyrootmessageid());
        EXPECT_FALSE(extra.has_contentinfo());
    }
}

// A failed parse can leave a message half filled, so the contract is stricter than a false return:
// the output must equal a fresh record.
TEST(ChatMessageProtoTest, AnExtraThatDoesNotParseGivesTheEmptyRecord) {
    struct Row {
        const char* name;
        const char* bytes;
    };
    // "hello" fails because 6c is an end-group tag with no open group. In the second row 08 05
    // parses, then length 5 meets a single byte; in the third, length 7f asks for 127 bytes of
    // two. The fourth puts ten ff bytes before the end of the varint, and the last has a correct
    // outer length around a varint that never ends.
    const Row rows[] = {
        {"plain text", "68 65 6c 6c 6f"},
        {"truncated after a good field", "08 05 22 05 08"},
        {"length past the end", "22 7f 08 01"},
        {"varint longer than ten bytes", "08 ff ff ff ff ff ff ff ff ff ff 01"},
        {"wire type 7", "0f"},
        {"group never closed", "2b 08 01"},
        {"broken inner mention", "22 03 08 ff ff"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Pb::MessageExtraInfo extra;
        // A value from earlier use is planted so that the checks below fail if the output is
        // merely left untouched.
        extra.set_voteid("left over");
        std::string why;
        EXPECT_FALSE(DecodeExtra(Hex(row.bytes), extra, &why));
        EXPECT_TRUE(extra == Pb::MessageExtraInfo()) << ToText(extra);
        EXPECT_FALSE(extra.has_voteid());
        // The reason has to name the record type, so a log line shows what failed to decode; the
        // rest of its wording is left open.
        EXPECT_NE(why.find("MessageExtraInfo"), std::string::npos) << why;

        Pb::MessageInfoCommonPart common;
        common.set_extra(Hex(row.bytes));
        // The overload that returns the record gives no sign of failure unless a reason string is
        // passed. Without one, a broken extra looks just like an absent one.
        EXPECT_TRUE(DecodeExtra(common) == Pb::MessageExtraInfo());
    }

    // A mention name with ill-formed UTF-8 is no reason to drop the extra.
    Pb::MessageExtraInfo repaired;
    // The mention holds user id 42 and a one-byte name, ff, which is never valid in UTF-8. Framing
    // is intact, so decoding succeeds.
    EXPECT_TRUE(DecodeExtra(Hex("22 05 08 2a 12 01 ff"), repaired));
    ASSERT_EQ(repaired.atusers_size(), 1);
    EXPECT_EQ(repaired.atusers(0).userid(), 42);
    // The bad byte is replaced by U+FFFD, three bytes in UTF-8. The name grows from one byte to
    // three, so writing the record again would not give back the bytes received.
    EXPECT_EQ(repaired.atusers(0).username(), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

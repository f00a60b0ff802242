// An outside check of our encoding: protoc's schema-less decoder reads the
// frames we write, and its field numbers and wire types (a number for a
// varint, a quoted text or a nested block for a length-delimited field) must
// be the ones written here by hand.

#include "WireFixture.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Builds chat messages, wraps them in the envelope with Frame, and compares what protoc prints for
// the bytes with text typed by hand. DecodeRaw passes the bytes through a temporary file, which
// the command takes as its standard input. A failed run adds its exit status to the output, so the
// comparison fails and shows the status. Protoc gets no schema, so the expected text depends on
// the bytes alone.
std::string DecodeRaw(const std::string& bytes) {
    const ::Testing::TempFolder folder;
    const auto path = folder.Write("frame.bin", bytes);
    // Every part of the command is ours: the protoc path from the build and
    // a file in a folder made by mkdtemp.
    const std::string command = std::string(CORVEL_PROTOC) + " --decode_raw < '" + path.string() + "'";
    auto [output, status] = Framework::Testing::RunCommand(command);
    if (status != 0) output += "exit status " + std::to_string(status);
    return output;
}

// The envelope carries the message's short name without its package, its bytes and the request id
// as fields 1, 2 and 3. Fields at their default vanish: reqId 0 leaves out field 3, and an inner
// message that writes no bytes leaves out field 2.
std::string Frame(const google::protobuf::Message& inner, std::int32_t reqId) {
    Pb::NetMsg envelope;
    envelope.set_msgid(inner.GetDescriptor()->name());
    envelope.set_msgdata(inner.SerializeAsString());
    envelope.set_reqid(reqId);
    return envelope.SerializeAsString();
}

TEST(DecodeRawTest, ProtocReadsOurFramesWithTheFieldNumbersAndWireTypesWeMeant) {
    struct Row {
        const char* name;
        std::string frame;
        const char* decoded;
    };

    Pb::WSPingReq ping;
    ping.set_appid(7);
    ping.set_userid(42);
    ping.set_pingtime(1700000000000);

    Pb::LoginResultPush login;
    // The code is -302. A negative value goes out sign-extended to 64 bits, and protoc, not
    // knowing the type, prints it unsigned: 2^64 - 302 = 18446744073709551314.
    login.mutable_result()->set_opcode(Pb::LoginFail_Auth);
    // Protoc tries a length-delimited value as a nested message and falls back to quoted text.
    // This one stays text because its first byte, 0x6e, asks for wire type 6, which does not
    // exist. A replacement text must fail to parse as well.
    login.mutable_result()->set_extramsg("no");
    login.set_uid(42);

    Pb::UserInfo profile;
    profile.set_userid(1);
    profile.set_headpic("h");
    // An optional field set to 0 is still written, hence 101: 0. Its tag is 101 * 8 + 0 = 808, too
    // big for the 7 bits of one varint byte, so it takes two.
    profile.set_lastonline(0);
    profile.set_viplevel(-1);
    Pb::UpdateUserInfoReq update;
    *update.mutable_userinfo() = profile;

    // A map travels as a repeated nested message with the key in field 1 and the value in field 2.
    Pb::DeleteHistoryPush history;
    (*history.mutable_usermap())[5] = 9;
    history.set_notoperateself(false);

    Pb::ChannelUpdatePush group;
    // GroupChat is -2, which prints as 2^64 - 2.
    group.mutable_channeldata()->mutable_channelbase()->set_channeltype(Pb::GroupChat);
    group.mutable_channeldata()->mutable_channelbase()->set_channelid("G7_1");
    (*group.mutable_channeldata()->mutable_group()->mutable_nicknames())[7] = "Al";
    group.set_kicked(false);

    Pb::MessageExtraInfo extra;
    extra.set_replyrootmessageid(0);
    extra.set_originsender(0);

    Pb::NewMessagePush message;
    message.mutable_messageinfo()->mutable_commonpart()->set_channeltype(-1);
    message.mutable_messageinfo()->mutable_commonpart()->set_deletetype(0);
    // The extra is serialised at this point, so later changes to it would not reach the frame. It
    // is a bytes field, yet protoc shows a block under 100, because 50 00 68 00 also reads as
    // fields 10 and 13.
    message.mutable_messageinfo()->mutable_commonpart()->set_extra(extra.SerializeAsString());
    message.mutable_messageinfo()->mutable_serverpart()->set_messageid(5000);

    Pb::DeleteMsgPush deletion;
    (*deletion.mutable_deletemap())[5000] = 2;

    // The frames are serialised while the array is built, so the messages must be complete by
    // here.
    const Row rows[] = {
        {"keep-alive request", Frame(ping, 3),
         "1: \"WSPingReq\"\n"
         "2 {\n  1: 7\n  2: 42\n  3: 1700000000000\n}\n"
         "3: 3\n"},
        {"login push with a negative code and the push id", Frame(login, -1),
         "1: \"LoginResultPush\"\n"
         "2 {\n  1 {\n    2: 18446744073709551314\n    3: \"no\"\n  }\n  3: 42\n}\n"
         "3: 18446744073709551615\n"},
        {"two-byte tags and optional zeros", Frame(update, 0),
         "1: \"UpdateUserInfoReq\"\n"
         "2 {\n  1 {\n    1: 1\n    20: \"h\"\n    101: 0\n    103: 18446744073709551615\n  }\n}\n"},
        {"a map entry and an optional false", Frame(history, -1),
         "1: \"DeleteHistoryPush\"\n"
         "2 {\n  2 {\n    1: 5\n    2: 9\n  }\n  3: 0\n}\n"
         "3: 18446744073709551615\n"},
        {"a chat message with its extra under field 100", Frame(message, -1),
         "1: \"NewMessagePush\"\n"
         "2 {\n  1 {\n    1 {\n      1: 18446744073709551615\n      10: 0\n      100 {\n        10: 0\n        13: 0\n"
         "      }\n    }\n    2 {\n      1: 5000\n    }\n  }\n}\n"
         "3: 18446744073709551615\n"},
        {"a map entry under field 10", Frame(deletion, -1),
         "1: \"DeleteMsgPush\"\n"
         "2 {\n  10 {\n    1: 5000\n    2: 2\n  }\n}\n"
         "3: 18446744073709551615\n"},
        {"a nested group record with a three-digit field and an optional false", Frame(group, -1),
         "1: \"ChannelUpdatePush\"\n"
         "2 {\n  1 {\n    1 {\n      1: 18446744073709551614\n      2: \"G7_1\"\n    }\n"
         "    9 {\n      101 {\n        1: 7\n        2: \"Al\"\n      }\n    }\n  }\n  4: 0\n}\n"
         "3: 18446744073709551615\n"},
        {"an empty inner message leaves the data out", Frame(Pb::WSPingRet(), 8),
         "1: \"WSPingRet\"\n"
         "3: 8\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeRaw(row.frame), row.decoded);
    }

    // Not an envelope on its own, but the carriage of the extra.
    EXPECT_EQ(DecodeRaw(extra.SerializeAsString()), "10: 0\n13: 0\n");
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

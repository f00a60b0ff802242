// msg-wrapper.proto: the envelope of every frame.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// The length after tag 0a counts the bytes of the message name: 09 for WSPingReq, 0b for
// UserInfoReq.
TEST(MsgWrapperProtoTest, EnvelopeBytes) {
    const WireCase cases[] = {
        Case<Pb::NetMsg>("request id 0 and empty data are absent", "0a 09 57 53 50 69 6e 67 52 65 71",
                         [](auto& m) {
                             m.set_msgid("WSPingReq");
                             // Request id 0 has no bytes of its own, so a receiver cannot tell it
                             // from an id that was never set.
                             m.set_reqid(0);
                         }),
        Case<Pb::NetMsg>("a push's request id is a ten-byte varint",
                         "0a 09 4d 75 74 65 64 50 75 73 68 12 02 10 05 18 ff ff ff ff ff ff ff ff ff 01",
                         [](auto& m) {
                             m.set_msgid("MutedPush");
                             m.set_msgdata(Hex("10 05"));
                             // The ten bytes ff … 01 are the varint of -1, so pushes carry a
                             // negative id.
                             m.set_reqid(Pb::PushMsgReqId);
                         }),
        Case<Pb::NetMsg>("a request", "0a 0b 55 73 65 72 49 6e 66 6f 52 65 71 12 03 0a 01 07 18 2a", [](auto& m) {
            m.set_msgid("UserInfoReq");
            m.set_msgdata(Hex("0a 01 07"));
            m.set_reqid(42);
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(MsgWrapperProtoTest, AbsentFieldsDecodeAsDefaults) {
    const auto envelope = Parse<Pb::NetMsg>(Hex("0a 09 57 53 50 69 6e 67 52 65 71"));
    EXPECT_EQ(envelope.reqid(), 0);
    // Shows that InvalidCode is 0 as well, the number an absent id reads as.
    EXPECT_EQ(envelope.reqid(), Pb::InvalidCode);
    EXPECT_TRUE(envelope.msgdata().empty());
    // Without field 2 the inner message is the named one with every field at
    // its default.
    const auto ping = Parse<Pb::WSPingReq>(envelope.msgdata());
    // Empty bytes parse without error, so a frame without data needs no special case before its
    // inner message is read.
    EXPECT_TRUE(ping == Pb::WSPingReq());
}

TEST(MsgWrapperProtoTest, InnerMessageRoundTripsThroughTheEnvelope) {
    Pb::WSPingReq ping;
    ping.set_appid(7);
    ping.set_userid(42);
    ping.set_pingtime(1700000000000);

    Pb::NetMsg envelope;
    // The descriptor's short name carries no package prefix, so msgId is plain "WSPingReq".
    envelope.set_msgid(Pb::WSPingReq::descriptor()->name());
    // The inner message is serialized first and travels as opaque bytes, so the envelope can be
    // read without knowing the inner type.
    envelope.set_msgdata(ping.SerializeAsString());
    envelope.set_reqid(5);

    const auto received = Parse<Pb::NetMsg>(envelope.SerializeAsString());
    EXPECT_EQ(received.msgid(), "WSPingReq");
    EXPECT_EQ(received.reqid(), 5);
    // The second parse works on the bytes taken from the received envelope, so this covers both
    // layers.
    EXPECT_TRUE(Parse<Pb::WSPingReq>(received.msgdata()) == ping);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

// Reading strings with ill-formed UTF-8: the bad bytes become U+FFFD and the
// rest of the message is kept, where the generated parser would drop it all.

#include "WireFixture.h"

#include "chat/schema/MessageExtra.h"
#include "chat/schema/WireRepair.h"
#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

TEST(MessageParserTest, IllFormedUtf8InAStringReadsAsReplacementCharacters) {
    // msgId "Se\xffq", then data and request id.
    const std::string frame = Hex("0a 04 53 65 ff 71 12 03 c0 ff 00 18 05");
    Pb::NetMsg generated;
    ASSERT_FALSE(generated.ParseFromString(frame)) << "the generated parser refuses the whole frame";

    const auto envelope = Parse<Pb::NetMsg>(frame);
    EXPECT_EQ(envelope.msgid(), "Se\xEF\xBF\xBDq");
    EXPECT_EQ(envelope.msgdata(), Hex("c0 ff 00")) << "bytes fields are not text";
    EXPECT_EQ(envelope.reqid(), 5);
}

TEST(MessageParserTest, RepairReachesNestedMessagesAndKeepsEverythingElse) {
    // UserInfoRet with two entries; the first one's userName is "A\xe2\x82" (a
    // truncated three-byte sequence), the second is clean. An undeclared field
    // holding bad bytes stays as it is.
    const std::string bytes = Hex(
        "0a 0d 0a 02 08 01 1a 07 08 01 12 03 41 e2 82"
        "0a 09 1a 07 08 02 12 03 42 6f 62"
        "fa 01 02 ff fe");
    const auto ret = Parse<Pb::UserInfoRet>(bytes);
    ASSERT_EQ(ret.resultlist_size(), 2);
    EXPECT_TRUE(ret.resultlist(0).result().success());
    EXPECT_EQ(ret.resultlist(0).userinfo().userid(), 1);
    EXPECT_EQ(ret.resultlist(0).userinfo().username(), "A\xEF\xBF\xBD");
    EXPECT_EQ(ret.resultlist(1).userinfo().username(), "Bob");
    EXPECT_EQ(ret.GetReflection()->GetUnknownFields(ret).field(0).length_delimited(), Hex("ff fe"));
}

TEST(MessageParserTest, ValidInputIsNotRewritten) {
    Pb::UserInfo profile;
    profile.set_username("Zoë \xF0\x9F\x98\x80");
    const std::string bytes = profile.SerializeAsString();
    EXPECT_EQ(WireRepair::Run(*Pb::UserInfo::descriptor(), bytes).outcome, WireRepair::Outcome::Unchanged);
    EXPECT_EQ(Parse<Pb::UserInfo>(bytes).username(), profile.username());
}

TEST(MessageParserTest, ParsingReplacesWhatTheMessageHeld) {
    // The second input takes the repair road.
    for (const char* hex : {"18 05", "0a 01 ff 18 05"}) {
        SCOPED_TRACE(hex);
        Pb::NetMsg envelope;
        envelope.set_msgdata("left over");
        envelope.set_reqid(9);
        ParseInto(envelope, Hex(hex));
        EXPECT_EQ(envelope.msgdata(), "");
        EXPECT_EQ(envelope.reqid(), 5);
    }
    Pb::MessageExtraInfo extra;
    extra.set_voteid("left over");
    EXPECT_TRUE(DecodeExtra(Hex("08 00"), extra));
    EXPECT_FALSE(extra.has_voteid());
    EXPECT_TRUE(extra.has_fromserverid());
}

TEST(MessageParserTest, MalformedInputStaysMalformedWithItsReason) {
    struct Row {
        const char* input;
        const char* error;
    };
    // Each also holds an ill-formed string, so the repair road is taken.
    const Row rows[] = {
        {"0a 01 ff 12 05 00", "length 5 at byte 3 runs past the end"},
        {"0a 01 ff 18", "truncated varint at byte 3"},
        {"0a 01 ff 0f", "invalid wire type 7 at byte 3"},
        {"0a 01 ff 00", "invalid field number 0 at byte 3"},
        {"0a 01 ff 0c", "unexpected end of group at byte 3"},
        {"0a 01 ff 2b", "group 5 is never closed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(Framework::Testing::MessageOf<Framework::FormatException>([&] { Parse<Pb::NetMsg>(Hex(row.input)); }),
                  std::string("Cannot parse protobuf.NetMsg: ") + row.error);
    }
}

TEST(MessageParserTest, NestingIsBounded) {
    // Undeclared groups nest as deep as the input likes; the walk stops
    // where the generated parser does. The bad first string forces the walk.
    auto nest = [](int levels) {
        std::string groups;
        for (int i = 0; i < levels; ++i) groups = "\x0b" + groups + "\x0c";
        return "\x0a\x01\xff" + groups;
    };
    EXPECT_EQ(Parse<Pb::NetMsg>(nest(50)).msgid(), "\xEF\xBF\xBD");
    EXPECT_THROW(Parse<Pb::NetMsg>(nest(200)), Framework::FormatException);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

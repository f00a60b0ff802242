// login.proto: the login result and the another-login notice.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Checks the login result and the another-login notice against hand-written hex, first as filled
// messages with their bytes, then as parsed input with a field the notice does not declare. A
// refused login leaves success out, since false is not written, and its code -302 takes ten varint
// bytes, from d2 fd to 01.
TEST(LoginProtoTest, LoginPushBytes) {
    const WireCase cases[] = {
        Case<Pb::LoginResultPush>("a successful login", "0a 05 08 01 10 ad 02 10 07 18 2a 22 02 63 31", [](auto& m) {
            m.mutable_result()->set_success(true);
            m.mutable_result()->set_opcode(Pb::LoginSuccess);
            m.set_appid(7);
            m.set_uid(42);
            m.set_clientid("c1");
        }),
        Case<Pb::LoginResultPush>("a refused login", "0a 0b 10 d2 fd ff ff ff ff ff ff ff 01 10 07", [](auto& m) {
            m.mutable_result()->set_opcode(Pb::LoginFail_Auth);
            m.set_appid(7);
        }),
        Case<Pb::AnotherLoginPush>("another login starts at field 2", "10 07 18 2a 22 01 61 2a 01 62", [](auto& m) {
            m.set_appid(7);
            m.set_uid(42);
            m.set_anotherclientid("a");
            m.set_myclientid("b");
        }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

// Field 1 comes as a varint (08), with a length (0a) and as four fixed bytes (0d). The last stands
// between declared fields, yet it too is written at the end.
TEST(LoginProtoTest, AFieldOneOfAnyTypeIsKeptAfterTheDeclaredFields) {
    const std::pair<const char*, const char*> rows[] = {
        {"08 05 10 07 18 2a 22 01 61 2a 01 62", "10 07 18 2a 22 01 61 2a 01 62 08 05"},
        {"0a 02 08 01 10 07 18 2a 22 01 61 2a 01 62", "10 07 18 2a 22 01 61 2a 01 62 0a 02 08 01"},
        {"10 07 0d 01 02 03 04 18 2a 22 01 61 2a 01 62", "10 07 18 2a 22 01 61 2a 01 62 0d 01 02 03 04"},
    };
    for (const auto& [input, written] : rows) {
        SCOPED_TRACE(input);
        const auto push = Parse<Pb::AnotherLoginPush>(Hex(input));
        EXPECT_EQ(push.uid(), 42);
        EXPECT_EQ(push.myclientid(), "b");
        EXPECT_EQ(ToHex(push.SerializeAsString()), ToHex(Hex(written)));
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

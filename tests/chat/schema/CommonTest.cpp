// common.proto: the result head.

#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

// Fields 1, 2 and 3 are success, opcode and extramsg, so their tags are 08, 10 and 1a. False and
// code 0 are not written, which is why such a failure encodes to no bytes at all. A negative code
// is sign-extended to 64 bits: b2 fe carries the low 14 bits, 16178, and 16178 - 16384 gives -206.
TEST(CommonProtoTest, ResultHeadBytes) {
    const WireCase cases[] = {
        Case<Pb::CommonResult>("failure with code 0 and no text is empty", "", [](auto& m) {
            m.set_success(false);
            m.set_opcode(Pb::CommonSuccess);
        }),
        Case<Pb::CommonResult>("plain success is two bytes", "08 01", [](auto& m) { m.set_success(true); }),
        Case<Pb::CommonResult>("a negative code takes ten bytes after its tag",
                               "10 b2 fe ff ff ff ff ff ff ff 01",
                               [](auto& m) { m.set_opcode(Pb::YiDunDetectSpam); }),
        Case<Pb::CommonResult>("every field", "08 01 10 ad 02 1a 02 6f 6b", [](auto& m) {
            // LoginSuccess is 301 and needs two varint bytes: ad gives 45 and 02 gives 2 * 128.
            m.set_success(true);
            m.set_opcode(Pb::LoginSuccess);
            m.set_extramsg("ok");
        }),
        // The enclosing message still writes the empty head: tag and length 0.
        Case<Pb::LoginResultPush>("an empty head inside a push", "0a 00", [](auto& m) { m.mutable_result(); }),
    };
    for (const auto& c : cases) ExpectBothWays(c);
}

TEST(CommonProtoTest, AnEmptyHeadReadsAsPresentFailureWithCodeZero) {
    const auto push = Parse<Pb::LoginResultPush>(Hex("0a 00"));
    // False and 0 are also the defaults, so the two checks below cannot tell an empty head from a
    // missing one; this one can.
    ASSERT_TRUE(push.has_result());
    EXPECT_FALSE(push.result().success());
    EXPECT_EQ(push.result().opcode(), Pb::CommonSuccess);
}

TEST(CommonProtoTest, AnUndeclaredCodeIsCarriedThrough) {
    // -7777 is no declared code.
    const auto result = Parse<Pb::CommonResult>(Hex("10 9f c3 ff ff ff ff ff ff ff 01"));
    EXPECT_EQ(result.opcode(), -7777);
    EXPECT_FALSE(Pb::CommonOpCode_IsValid(result.opcode()));
    // The unknown number must go back out as the same ten bytes, neither replaced by 0 nor
    // dropped.
    EXPECT_EQ(ToHex(result.SerializeAsString()), "10 9f c3 ff ff ff ff ff ff ff 01");
}

TEST(CommonProtoTest, CodesKeepTheirDeclaredNames) {
    // Names the chat client logs and tests by; the full list is checked
    // against the table by SchemaTableTest.
    const std::pair<Pb::CommonOpCode, const char*> codes[] = {
        {Pb::LoginFail_ParamEmpty, "LoginFail_ParamEmpty"},
        {Pb::YiDunDetectSpam, "YiDunDetectSpam"},
        {Pb::BlockedByOther, "BlockedByOther"},
        {Pb::NoReportRemaining, "NoReportRemaining"},
        {Pb::ExistSuccess, "ExistSuccess"},
    };
    // The table holds no numbers, so a code that was only renumbered would still pass here.
    for (const auto& [code, name] : codes) EXPECT_EQ(Pb::CommonOpCode_Name(code), name);
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

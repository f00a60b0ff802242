// The protobuf library's own log lines reach the project's log.

#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"

#include <gtest/gtest.h>

#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;

TEST(SchemaLogTest, LibraryLinesGoToTheProjectLog) {
    Initialize();
    Initialize();  // idempotent
    testing::internal::CaptureStderr();
    Pb::NetMsg envelope;
    envelope.set_msgid("\xff");
    (void)envelope.SerializeAsString();  // the library complains about the text
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("[Error] protobuf "), std::string::npos) << written;
    EXPECT_NE(written.find("protobuf.NetMsg.msgId"), std::string::npos) << written;
    EXPECT_EQ(written.find("[libprotobuf"), std::string::npos) << "the library's own handler wrote it";
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

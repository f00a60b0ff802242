// The protobuf library's own log lines reach the project's log.

#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "framework/log/Log.h"
#include "support/RecordingLogHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;

TEST(SchemaLogTest, LibraryLinesGoToTheProjectLog) {
    Framework::Log::Destroy();
    auto sink = std::make_shared<Framework::Testing::RecordingLogHelper>();
    Framework::Log::AddLogHelper(sink);
    Initialize();
    Initialize();  // idempotent

    testing::internal::CaptureStderr();
    Pb::NetMsg envelope;
    envelope.set_msgid("\xff{0}");
    (void)envelope.SerializeAsString();  // the library complains about the text
    const std::string stderrText = testing::internal::GetCapturedStderr();
    Framework::Log::Destroy();

    EXPECT_EQ(stderrText, "") << "nothing reaches stderr";
    const auto entries = sink->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, Framework::LogLevel::Error);
    EXPECT_TRUE(entries[0].message.starts_with("protobuf ")) << entries[0].message;
    EXPECT_NE(entries[0].message.find("'protobuf.NetMsg.msgId' contains invalid UTF-8"), std::string::npos)
        << entries[0].message;
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

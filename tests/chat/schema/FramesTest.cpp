// The corpus of hand-built envelope frames (frames/*.hex).

#include "WireFixture.h"

#include "chat/schema/MessageExtra.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Takes the .hex files of the frames folder through the whole path: ReadFrame turns text into
// bytes, the envelope is parsed, its msgid selects the type of the inner message, and both layers
// are searched for undeclared fields and encoded again. ReadFrame cuts a line at # and puts a
// blank after it, so digits of two lines do not run together. A new .hex file is picked up without
// a change to the code.
std::string ReadFrame(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string hex;
    std::string line;
    while (std::getline(in, line)) hex += line.substr(0, line.find('#')) + ' ';
    return Hex(hex);
}

// The path of the first field the schema does not declare, or empty.
std::string UndeclaredField(const Message& message, const std::string& path) {
    const auto* reflection = message.GetReflection();
    // Parsing keeps unknown fields quietly and writes them back, so comparing bytes alone could
    // miss a number the schema lacks.
    if (!reflection->GetUnknownFields(message).empty()) return path;
    // The extras of a chat message ride as bytes; they must parse too.
    if (const auto* common = dynamic_cast<const Pb::MessageInfoCommonPart*>(&message); common && common->has_extra()) {
        // To reflection the extra is plain bytes, which the walk below passes over, so it is
        // decoded and searched here.
        Pb::MessageExtraInfo extra;
        if (!DecodeExtra(common->extra(), extra)) return path + ".extra";
        if (auto found = UndeclaredField(extra, path + ".extra"); !found.empty()) return found;
    }
    std::vector<const FieldDescriptor*> fields;
    // Lists the fields that are set, so unset messages are not entered. A map counts as a repeated
    // message, and its entries are walked too.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
        const std::string inner = path + "." + field->name();
        if (!field->is_repeated()) {
            if (auto found = UndeclaredField(reflection->GetMessage(message, field), inner); !found.empty()) return found;
            continue;
        }
        for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
            if (auto found = UndeclaredField(reflection->GetRepeatedMessage(message, field, i), inner); !found.empty()) {
                return found;
            }
        }
    }
    return {};
}

TEST(FramesTest, EveryFrameDecodesAndEncodesBackToItsBytes) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CORVEL_SCHEMA_TEST_DIR) / "frames")) {
        if (entry.path().extension() == ".hex") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    // Without this an empty folder would pass with nothing checked.
    ASSERT_FALSE(paths.empty());
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        const std::string frame = ReadFrame(path);
        Pb::NetMsg envelope;
        ASSERT_NO_THROW(ParseInto(envelope, frame));
        EXPECT_EQ(UndeclaredField(envelope, "NetMsg"), "");
        // Catches bytes that parse but that we would not write, such as a reqid of 0 spelled out
        // as 18 00.
        EXPECT_EQ(ToHex(envelope.SerializeAsString()), ToHex(frame));

        const auto* type =
            google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("protobuf." + envelope.msgid());
        ASSERT_NE(type, nullptr) << envelope.msgid();
        // New() hands ownership to the caller. The generated factory yields the compiled classes,
        // which the dynamic_cast in UndeclaredField needs.
        std::unique_ptr<Message> inner(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
        ASSERT_NO_THROW(ParseInto(*inner, envelope.msgdata()));
        EXPECT_EQ(UndeclaredField(*inner, envelope.msgid()), "");
        // Plain encoding does not fix the order of map entries, so a frame must list them in the
        // deterministic order.
        EXPECT_EQ(ToHex(Deterministic(*inner)), ToHex(envelope.msgdata()));

        // A push carries the push id, a request or response one of its own.
        const bool push = envelope.msgid().ends_with("Push") || envelope.msgid() == "FriApply";
        // Checks both directions: a push without the push id fails, and so does a request or
        // response that has it.
        EXPECT_EQ(envelope.reqid() == Pb::PushMsgReqId, push) << envelope.reqid();
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

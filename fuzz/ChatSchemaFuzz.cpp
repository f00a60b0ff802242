#include "SchemaChecks.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Schema.h"
#include "framework/base/Exceptions.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

namespace Schema = Lumenbay::Chat::Schema;
using namespace Schema::Fuzzing;
using google::protobuf::Descriptor;
using google::protobuf::Message;

void AddWithNested(const Descriptor& type, std::vector<const Message*>& out) {
    out.push_back(google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type));
    for (int i = 0; i < type.nested_type_count(); ++i) AddWithNested(*type.nested_type(i), out);
}

// Every message type of the eleven files, map entries included, in the order
// of their full names, so that an input keeps selecting the same type.
const std::vector<const Message*>& Types() {
    static const std::vector<const Message*> types = [] {
        static constexpr const char* kFiles[] = {
            "channel.proto",   "chat-message.proto", "common.proto",   "emoji_reply.proto",
            "extra.proto",     "login.proto",        "misc.proto",     "msg-wrapper.proto",
            "relation.proto",  "user.proto",         "vote.proto",
        };
        std::vector<const Message*> out;
        for (const char* name : kFiles) {
            const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name);
            if (file == nullptr) std::abort();  // not linked in
            for (int i = 0; i < file->message_type_count(); ++i) AddWithNested(*file->message_type(i), out);
        }
        std::sort(out.begin(), out.end(), [](const Message* a, const Message* b) {
            return a->GetDescriptor()->full_name() < b->GetDescriptor()->full_name();
        });
        return out;
    }();
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Schema::Initialize();
    (void)Types();
    return 0;
}

// The first byte picks the message type, the rest is read as that message.
// The seeds are the inner messages of the frames corpus, each behind the
// byte that picks its type.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& types = Types();
    const Message& prototype = *types[data[0] % types.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<Message> message(prototype.New());
    try {
        Schema::ParseInto(*message, bytes);
    } catch (const Framework::FormatException&) {
        return 0;
    }
    CheckRoundTrip(*message);
    CheckMergeOfBytes(*message, bytes);
    return 0;
}

#include "SchemaChecks.h"
#include "chat/schema/MessageEquality.h"
#include "chat/schema/MessageExtra.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "framework/base/Exceptions.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
namespace Schema = Lumenbay::Chat::Schema;
using namespace Schema::Fuzzing;

// The extras that a chat message carries as bytes read as a record or as
// none, and a record read survives its own round trip.
void CheckExtra(const Pb::MessageInfo& message) {
    Pb::MessageExtraInfo extra;
    if (!Schema::DecodeExtra(message.commonpart().extra(), extra)) {
        if (!Schema::Equals(extra, Pb::MessageExtraInfo())) std::abort();
        return;
    }
    CheckRoundTrip(extra);
}

}  // namespace

// The library's complaints about ill-formed strings, the expected case
// here, go to the project's log, which has no sink in this program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Schema::Initialize();
    return 0;
}

// Any bytes as a frame: the envelope, then the inner message that it names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    Pb::NetMsg envelope;
    try {
        Schema::ParseInto(envelope, frame);
    } catch (const Framework::FormatException&) {
        return 0;
    }
    CheckRoundTrip(envelope);

    const auto* type =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("protobuf." + envelope.msgid());
    if (type == nullptr) return 0;
    const auto* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    std::unique_ptr<google::protobuf::Message> inner(prototype->New());
    try {
        Schema::ParseInto(*inner, envelope.msgdata());
    } catch (const Framework::FormatException&) {
        return 0;
    }
    CheckRoundTrip(*inner);
    if (const auto* push = dynamic_cast<const Pb::NewMessagePush*>(inner.get())) CheckExtra(push->messageinfo());
    if (const auto* history = dynamic_cast<const Pb::HistoryMsgRet*>(inner.get())) {
        for (const auto& message : history->msglist()) CheckExtra(message);
    }

    CheckMergeOfBytes(*inner, envelope.msgdata());
    return 0;
}

#include "chat/schema/MessageEquality.h"
#include "chat/schema/MessageExtra.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/MessageText.h"
#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "framework/base/Exceptions.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
namespace Schema = Lumenbay::Chat::Schema;

// Map entries in key order: two equal maps may otherwise be written in
// different orders, which carries no meaning.
std::string Deterministic(const google::protobuf::Message& message) {
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return out;
}

// A parsed message must survive a round trip, equal itself and hash alike.
void CheckRoundTrip(const google::protobuf::Message& message) {
    const std::string bytes = message.SerializeAsString();
    if (bytes.size() != message.ByteSizeLong()) std::abort();
    std::unique_ptr<google::protobuf::Message> again(message.New());
    Schema::ParseInto(*again, bytes);  // what we wrote must read back
    if (!Schema::Equals(message, *again)) std::abort();
    if (Schema::Hash(message) != Schema::Hash(*again)) std::abort();
    if (Deterministic(*again) != Deterministic(message)) std::abort();
    (void)Schema::ToText(message);
}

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

    // Merging the bytes twice is parsing them into a merged copy.
    std::unique_ptr<google::protobuf::Message> twice(inner->New());
    twice->CopyFrom(*inner);
    Schema::Merge(*twice, envelope.msgdata());
    std::unique_ptr<google::protobuf::Message> expected(inner->New());
    expected->CopyFrom(*inner);
    expected->MergeFrom(*inner);
    if (!Schema::Equals(*twice, *expected)) std::abort();
    return 0;
}

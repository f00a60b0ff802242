#include "chat/schema/MessageParser.h"

#include "chat/schema/WireRepair.h"
#include "framework/base/Exceptions.h"

#include <fmt/format.h>

#include <climits>
#include <memory>

namespace Lumenbay::Chat::Schema {
namespace {

// The message is cleared, so that a caller who catches holds no half-read
// fields.
[[noreturn]] void Fail(google::protobuf::Message& message, std::string_view why) {
    message.Clear();
    throw Framework::FormatException(fmt::format("Cannot parse {}: {}", message.GetDescriptor()->full_name(), why));
}

bool ParseExactly(google::protobuf::Message& message, std::string_view bytes) {
    return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

void ParseInto(google::protobuf::Message& message, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) Fail(message, "input larger than 2 GiB");
    if (ParseExactly(message, bytes)) return;
    // The generated parser refuses a whole message for one string with
    // ill-formed UTF-8; the peer's other clients read such a string with
    // U+FFFD instead, and so do we. Valid input never takes this road.
    WireRepair repair = WireRepair::Run(*message.GetDescriptor(), bytes);
    switch (repair.outcome) {
        case WireRepair::Outcome::Malformed:
            Fail(message, repair.error);
        case WireRepair::Outcome::Unchanged:
            Fail(message, "malformed input");
        case WireRepair::Outcome::Repaired:
            if (!ParseExactly(message, repair.bytes)) Fail(message, "malformed input");
            return;
    }
}

void Merge(google::protobuf::Message& target, std::string_view bytes) {
    // Parsing into a fresh message first keeps `target` whole on failure and
    // applies the message merge rules to the bytes.
    std::unique_ptr<google::protobuf::Message> incoming(target.New());
    ParseInto(*incoming, bytes);
    target.MergeFrom(*incoming);
}

}  // namespace Lumenbay::Chat::Schema

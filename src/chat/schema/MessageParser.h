#pragma once

#include <google/protobuf/message.h>

#include <string_view>

namespace Lumenbay::Chat::Schema {

// Parses `bytes` into `message`, replacing whatever it held. Malformed
// input throws Framework::FormatException and leaves the message cleared. A string field holding ill-formed UTF-8 does not fail the whole
// message, as it would in the generated parser: the bad bytes read as U+FFFD.
void ParseInto(google::protobuf::Message& message, std::string_view bytes);

// Merges `bytes` into `target` as merging a parsed message does: implicit
// fields only when they differ from their default, present optional fields
// always, messages recursively, lists and undeclared fields appended, map
// keys replaced. On failure it throws and `target` is unchanged.
void Merge(google::protobuf::Message& target, std::string_view bytes);

template <class M>
M Parse(std::string_view bytes) {
    M message;
    ParseInto(message, bytes);
    return message;
}

}  // namespace Lumenbay::Chat::Schema

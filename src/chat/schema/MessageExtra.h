#pragma once

#include "chat/schema/Protobuf.h"

#include <string>
#include <string_view>

namespace Lumenbay::Chat::Schema {

// Reads the extras of a chat message from the bytes of its `extra` field
// into `extra`, which is cleared first. Absent and empty bytes give the empty
// record, and so do bytes that do not parse: a message with a damaged extra
// is still a message, only without mentions, reply or names. Returns false in
// that last case, with the parser's reason in `why` for the caller's log.
bool DecodeExtra(std::string_view bytes, Protobuf::MessageExtraInfo& extra, std::string* why = nullptr);

// The same for the extra of a received message's common part.
Protobuf::MessageExtraInfo DecodeExtra(const Protobuf::MessageInfoCommonPart& common, std::string* why = nullptr);

}  // namespace Lumenbay::Chat::Schema

#pragma once

#include <google/protobuf/message.h>

#include <string>

namespace Lumenbay::Chat::Schema {

// The message as JSON for log lines: field names as declared, 64-bit
// integers as quoted decimals, bytes in base64, enumeration values by name
// (an undeclared one by its number), implicit fields at their default left
// out, present optional fields always written.
std::string ToText(const google::protobuf::Message& message);

}  // namespace Lumenbay::Chat::Schema

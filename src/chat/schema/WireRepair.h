#pragma once

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>

namespace Lumenbay::Chat::Schema {

// A walk over serialized bytes along a message's descriptor that rewrites
// every declared string field holding ill-formed UTF-8 with U+FFFD in place
// of the bad bytes, adjusting the lengths of the enclosing messages. Every
// other byte (numbers, bytes fields, undeclared fields) is copied unchanged.
struct WireRepair {
    enum class Outcome { Unchanged, Repaired, Malformed };

    Outcome outcome = Outcome::Unchanged;
    std::string bytes;  // the rewritten input when Repaired
    std::string error;  // what is wrong and where when Malformed

    static WireRepair Run(const google::protobuf::Descriptor& type, std::string_view input);
};

}  // namespace Lumenbay::Chat::Schema

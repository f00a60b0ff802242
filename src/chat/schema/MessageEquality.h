#pragma once

#include <google/protobuf/message.h>

#include <concepts>
#include <cstddef>

namespace Lumenbay::Chat::Schema {

// Two messages are equal when every field reads the same: an absent
// optional field equals a present one holding the default, a message field
// is compared by presence and then by content, lists element by element,
// maps by key in any order, and the retained undeclared fields as well. The
// library's own comparison tells presence apart and ignores what it cannot
// parse, so it does not serve.
bool Equals(const google::protobuf::Message& a, const google::protobuf::Message& b);

// Consistent with Equals: values at their default contribute nothing
// (present or not), map entries combine order-insensitively.
std::size_t Hash(const google::protobuf::Message& message);

}  // namespace Lumenbay::Chat::Schema

namespace protobuf {

// Found by argument-dependent lookup for every generated type of the schema.
template <class M>
    requires std::derived_from<M, google::protobuf::Message>
bool operator==(const M& a, const M& b) {
    return Lumenbay::Chat::Schema::Equals(a, b);
}

}  // namespace protobuf

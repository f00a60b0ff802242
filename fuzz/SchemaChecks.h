#pragma once

// What every parsed message of the chat schema must satisfy, shared by the
// schema's fuzz targets; a broken rule aborts, which libFuzzer reports.

#include "chat/schema/MessageEquality.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/MessageText.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace Lumenbay::Chat::Schema::Fuzzing {

// Map entries in key order: two equal maps may otherwise be written in
// different orders, which carries no meaning.
inline std::string Deterministic(const google::protobuf::Message& message) {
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
inline void CheckRoundTrip(const google::protobuf::Message& message) {
    const std::string bytes = message.SerializeAsString();
    if (bytes.size() != message.ByteSizeLong()) std::abort();
    std::unique_ptr<google::protobuf::Message> again(message.New());
    ParseInto(*again, bytes);  // what we wrote must read back
    if (!Equals(message, *again)) std::abort();
    if (Hash(message) != Hash(*again)) std::abort();
    if (Deterministic(*again) != Deterministic(message)) std::abort();
    (void)ToText(message);
}

// Merging the bytes that `parsed` was read from into a copy of it is merging
// it into itself.
inline void CheckMergeOfBytes(const google::protobuf::Message& parsed, std::string_view bytes) {
    std::unique_ptr<google::protobuf::Message> twice(parsed.New());
    twice->CopyFrom(parsed);
    Merge(*twice, bytes);
    std::unique_ptr<google::protobuf::Message> expected(parsed.New());
    expected->CopyFrom(parsed);
    expected->MergeFrom(parsed);
    if (!Equals(*twice, *expected)) std::abort();
}

}  // namespace Lumenbay::Chat::Schema::Fuzzing

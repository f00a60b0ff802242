#include "chat/schema/MessageText.h"

#include <google/protobuf/util/json_util.h>

namespace Lumenbay::Chat::Schema {

std::string ToText(const google::protobuf::Message& message) {
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    if (google::protobuf::util::MessageToJsonString(message, &text, options).ok()) return text;
    // The printer fails only when it cannot resolve the message's type; a log
    // line must still come out.
    return message.ShortDebugString();
}

}  // namespace Lumenbay::Chat::Schema

#include "chat/schema/MessageText.h"

#include <google/protobuf/util/json_util.h>

namespace Lumenbay::Chat::Schema {

std::string ToText(const google::protobuf::Message& message) {
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    if (google::protobuf::util::MessageToJsonString(message, &text, options).ok()) return text;
    // Only a string set to ill-formed UTF-8 by our own code gets here; a log
    // line must still come out.
    return message.ShortDebugString();
}

}  // namespace Lumenbay::Chat::Schema

/*
 * Decodes a message's extras through ParseInto and turns its format exception into a false result,
 * so damaged bytes do not stop the caller.
 */
#include "chat/schema/MessageExtra.h"

#include "chat/schema/MessageParser.h"
#include "framework/base/Exceptions.h"

namespace Lumenbay::Chat::Schema {

bool DecodeExtra(std::string_view bytes, Protobuf::MessageExtraInfo& extra, std::string* why) {
    // Otherwise a reason from an earlier call would survive a success.
    if (why != nullptr) why->clear();
    try {
        ParseInto(extra, bytes);
        return true;
    } catch (const Framework::FormatException& e) {
        // ParseInto replaces the record, and leaves it cleared on failure.
        if (why != nullptr) *why = e.what();
        return false;
    }
}

Protobuf::MessageExtraInfo DecodeExtra(const Protobuf::MessageInfoCommonPart& common, std::string* why) {
    Protobuf::MessageExtraInfo extra;
    DecodeExtra(common.extra(), extra, why);
    return extra;
}

}  // namespace Lumenbay::Chat::Schema

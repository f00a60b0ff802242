/*
 * Writes the log line record as JSON under the key "message".
 */
#include "sdk/records/crash/MessageType.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json MessageType::ToJson() const { return RecordJson::Object({{"message", message}}); }

}  // namespace EngineSdkConverter::SDK

/*
 * Writes a key and value pair as JSON, the key listed first.
 */
#include "sdk/records/crash/KeyValueType.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json KeyValueType::ToJson() const { return RecordJson::Object({{"key", key}, {"value", value}}); }

}  // namespace EngineSdkConverter::SDK

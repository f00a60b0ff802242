/*
 * Writes the JSON form shared by the records without fields.
 */
#include "sdk/records/EmptyEventBuilders.h"

namespace EngineSdkConverter::SDK {

// A default-constructed json would be null, not {}.
nlohmann::ordered_json EmptyRecord::ToJson() const { return nlohmann::ordered_json::object(); }

}  // namespace EngineSdkConverter::SDK

/*
 * Writes the identifier record as JSON under the single key "identifier".
 */
#include "sdk/records/crash/IdentifierType.h"

#include "sdk/records/RecordJson.h"

namespace EngineSdkConverter::SDK {

nlohmann::ordered_json IdentifierType::ToJson() const { return RecordJson::Object({{"identifier", identifier}}); }

}  // namespace EngineSdkConverter::SDK

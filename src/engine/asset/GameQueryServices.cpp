/*
 * Passes the library's question on to StreamingAssetsHelper, which holds the list and applies the
 * CRC setting.
 */
#include "engine/asset/GameQueryServices.h"

#include "engine/asset/StreamingAssetsHelper.h"

namespace EngineFramework {

bool GameQueryServices::Query(std::string_view packageName, std::string_view fileName, std::string_view fileCRC) {
    return StreamingAssetsHelper::FileExists(packageName, fileName, fileCRC);
}

}  // namespace EngineFramework

#pragma once

#include "engine/asset/BuildinFileManifest.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace EngineFramework {

// Answers whether a content file is built into the application, from the
// built-in list, read once.
class StreamingAssetsHelper {
public:
    struct PackageQuery {
        PackageQuery() { Elements.reserve(1000); }
        std::unordered_map<std::string, BuildinFileManifest::Element> Elements;  // by file name
    };

    // Reads the list on the first call only, also when it is missing or
    // damaged. A file listed twice for one package is logged as a warning;
    // the first entry stays.
    static void Init();
    // False when the package or file is not listed; true when listed and
    // GameQueryServices::CompareFileCRC is off; else whether the CRC texts match.
    static bool FileExists(std::string_view packageName, std::string_view fileName, std::string_view fileCRC32);
    // Forgets the list, so the next query reads it again (a restart, tests).
    static void Reset();
};

}  // namespace EngineFramework

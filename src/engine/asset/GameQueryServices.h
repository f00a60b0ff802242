#pragma once

#include "platform/packages/runtime/Services.h"

#include <atomic>

namespace EngineFramework {

// The library's built-in query: whether a content file comes with the
// application.
class GameQueryServices : public Packages::IBuildinQueryServices {
public:
    // Off: bundle file names carry their content hash, so a listed name is
    // that content, and the library checks sizes and CRC-32s as it reads.
    static inline std::atomic<bool> CompareFileCRC{false};

    bool Query(std::string_view packageName, std::string_view fileName, std::string_view fileCRC) override;
};

}  // namespace EngineFramework

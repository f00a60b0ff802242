#pragma once

#include "platform/script/ScriptRuntime.h"

#include <string>

namespace Corvel {

// The digests of a content package's script-module images, from its
// verified manifest: each image is packed as a raw file whose SHA-256 the
// manifest lists. Names that are no raw file of the package have none.
class PackageModuleDigests {
public:
    static Engine::ScriptRuntime::DigestSource Source(std::string packageName);
};

}  // namespace Corvel

/*
 * Builds a lookup from image name to SHA-256 over a content package. The package is looked up at
 * each call, so a source may be made before the packages are initialised; until then it answers
 * with no digest.
 */
#include "launch/flow/PackageModuleDigests.h"

#include "platform/packages/runtime/ContentPackages.h"
#include "platform/packages/runtime/ResourcePackage.h"

namespace Corvel {

Engine::ScriptRuntime::DigestSource PackageModuleDigests::Source(std::string packageName) {
    return [packageName = std::move(packageName)](std::string_view imageName) -> std::optional<std::string> {
        if (!Packages::ContentPackages::IsInitialized()) return std::nullopt;
        const auto package = Packages::ContentPackages::GetPackage(packageName);
        if (package == nullptr) return std::nullopt;
        const auto digest = package->FindRawFileDigest(imageName);
        if (!digest) return std::nullopt;
        return digest->sha256;
    };
}

}  // namespace Corvel

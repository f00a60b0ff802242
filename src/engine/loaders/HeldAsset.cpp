/*
 * The caller's own pointer is the cache: a manager found is written through the reference, and a
 * null left there makes the next call look again.
 */
#include "engine/loaders/HeldAsset.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"

namespace EngineFramework {

Framework::Asset::IAssetManager& RequireAssetManager(Framework::Asset::IAssetManager*& cached) {
    if (cached == nullptr) cached = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (cached == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return *cached;
}

}  // namespace EngineFramework

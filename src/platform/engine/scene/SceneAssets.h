#pragma once

#include "framework/base/Reference.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Framework::Asset {
class IAssetHandleBase;
}

namespace Engine {

// The assets one scene file's asset references loaded through the asset
// manager, held for as long as the scene lives and released with it.
class SceneAssets {
public:
    SceneAssets() = default;
    SceneAssets(const SceneAssets&) = delete;
    SceneAssets& operator=(const SceneAssets&) = delete;
    ~SceneAssets();

    // Loads what {"package": name, "asset": name} names as `type` and keeps
    // its handle; raises Framework::FormatException for a malformed
    // reference or a load that fails or gives no `type`.
    Framework::SharedObject Load(const Framework::Type& type, const nlohmann::json& reference);
    std::size_t Count() const noexcept { return mHeld.size(); }

    // The assets of the scene file being read on this thread; none outside a
    // scene load.
    static SceneAssets* Current() noexcept;

    // Makes `assets` the current ones for the reader's lifetime; none for a
    // file whose asset references are refused (a template read meanwhile).
    class Reading {
    public:
        explicit Reading(SceneAssets* assets) noexcept;
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        ~Reading();

    private:
        SceneAssets* mOuter;
    };

private:
    // The record's generation guards a pooled handle that went back to its
    // pool, or was freed, before the scene went.
    struct Held {
        Framework::Asset::IAssetHandleBase* handle;
        Framework::RecordHandle<Framework::IReference> record;
        bool pooled;
    };
    static void Release(const Held& held) noexcept;

    std::vector<Held> mHeld;
};

}  // namespace Engine

/*
 * Callers ask for scenes here by name and get shared handles back to follow each request. The
 * short LoadSceneAsync overloads are non-virtual and forward to the two full virtual forms,
 * filling in Single and no suspension, so an implementation supplies only the full forms. The
 * package-taking overloads of UnloadScene, UnSuspend and SetActiveScene drop the package and go by
 * scene name alone. A scene helper can be plugged in to act on loaded and activated scenes.
 */
#pragma once

#include "framework/base/SharedObject.h"
#include "framework/scene/ISceneHandle.h"
#include "framework/scene/ISceneHelper.h"
#include "framework/scene/LoadSceneMode.h"
#include "framework/scene/SceneInfo.h"

#include <concepts>
#include <memory>
#include <string_view>
#include <vector>

namespace Framework::Scene {

// Loads and unloads whole scenes. Requests are carried out by the next
// updates, never during the call. A Single load replaces every scene
// loaded before it.
class ISceneManager {
public:
    static constexpr std::string_view FullName = "Framework.Scene.ISceneManager";
    using HandlePtr = std::shared_ptr<ISceneHandle>;

    virtual ~ISceneManager() = default;

    // Ownership is shared with the caller. SceneManager accepts null and then skips the helper's
    // calls.
    virtual void SetSceneHelper(std::shared_ptr<ISceneHelper> sceneHelper) = 0;
    virtual bool IsLoaded(std::string_view sceneName) const = 0;

    // An override in a derived class hides the forwarding overloads of the same name, so callers
    // using the derived type need a using-declaration to reach them.
    virtual HandlePtr LoadSceneAsync(std::string_view packageName, std::string_view sceneName,
                                     LoadSceneMode loadSceneMode, bool suspendLoad, SharedObject userData) = 0;
    HandlePtr LoadSceneAsync(std::string_view packageName, std::string_view sceneName, SharedObject userData) {
        return LoadSceneAsync(packageName, sceneName, LoadSceneMode::Single, false, std::move(userData));
    }
    // A LoadSceneMode in third place cannot land here, because a scoped enum does not convert to
    // bool implicitly.
    HandlePtr LoadSceneAsync(std::string_view packageName, std::string_view sceneName, bool suspendLoad,
                             SharedObject userData) {
        return LoadSceneAsync(packageName, sceneName, LoadSceneMode::Single, suspendLoad, std::move(userData));
    }
    HandlePtr LoadSceneAsync(std::string_view packageName, std::string_view sceneName, LoadSceneMode loadSceneMode,
                             SharedObject userData) {
        return LoadSceneAsync(packageName, sceneName, loadSceneMode, false, std::move(userData));
    }

    // The package is looked up; none when it is unknown.
    virtual HandlePtr LoadSceneAsync(std::string_view sceneName, LoadSceneMode loadSceneMode, bool suspendLoad,
                                     SharedObject userData) = 0;
    HandlePtr LoadSceneAsync(std::string_view sceneName, SharedObject userData) {
        return LoadSceneAsync(sceneName, LoadSceneMode::Single, false, std::move(userData));
    }
    // Only a real bool: a package name given as a literal must not land here.
    template <class B>
        requires std::same_as<B, bool>
    HandlePtr LoadSceneAsync(std::string_view sceneName, B suspendLoad, SharedObject userData) {
        return LoadSceneAsync(sceneName, LoadSceneMode::Single, suspendLoad, std::move(userData));
    }
    HandlePtr LoadSceneAsync(std::string_view sceneName, LoadSceneMode loadSceneMode, SharedObject userData) {
        return LoadSceneAsync(sceneName, loadSceneMode, false, std::move(userData));
    }

    virtual void UnloadScene(const HandlePtr& sceneHandle) = 0;
    // Scenes of the same name in different packages are not told apart here.
    void UnloadScene(std::string_view /*packageName*/, std::string_view assetName) { UnloadScene(assetName); }
    virtual void UnloadScene(std::string_view assetName) = 0;

    bool UnSuspend(std::string_view /*packageName*/, std::string_view assetName) { return UnSuspend(assetName); }
    // Affects only loads that have reached the point where they can be let go; SceneManager passes
    // over earlier ones.
    virtual bool UnSuspend(std::string_view assetName) = 0;

    // The same list each call, refilled.
    virtual const std::vector<SceneInfo>& GetAllLoadedSceneInfo() = 0;

    void SetActiveScene(std::string_view /*packageName*/, std::string_view assetName) { SetActiveScene(assetName); }
    virtual void SetActiveScene(std::string_view assetName) = 0;
    // SceneManager ignores a null handle and one whose load has not ended.
    virtual void SetActiveScene(ISceneHandle* sceneHandle) = 0;
};

}  // namespace Framework::Scene

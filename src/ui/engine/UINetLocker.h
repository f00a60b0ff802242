#pragma once

#include "framework/base/Object.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/IUINetLocker.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace EngineFramework {

// Blocks input while the game waits for the network: on the whole screen
// (the locker root, the "NetLock" group's rectangle, with a time-out) or on
// single rectangles, each carrying one of these components with its lock
// count and wait indicator. The full-screen side is static.
class UINetLocker final : public Engine::Behaviour {
public:
    using Rects = std::vector<Engine::UI::RectTransform*>;

    // The interface the script modules reach the locker through.
    class UINetLockerImpl final : public Framework::Object, public Framework::UI::IUINetLocker {
    public:
        using IUINetLocker::LockTarget;
        using IUINetLocker::UnlockTarget;
        // False, doing nothing, without a locker root or full-screen template.
        bool AddFullScreenLock(float timeout, std::function<void()> timeOutCallBack) override;
        void RemoveFullScreenLock() override;
        // Takes a RectTransform* or a vector of them, with a Vector2 anchor
        // when given; answers false whatever it locked.
        bool LockTarget(const Framework::Type& targetType, std::any target, std::any localParam) override;
        void UnlockTarget(const Framework::Type& targetType, std::any target) override;
    };

    static Framework::UI::IUINetLocker& Impl();

    // A second lock while one is held changes nothing. The time-out (in
    // seconds) ends only the lock it was started for.
    static void AddFullScreenLock(float timeout, std::function<void()> timeOutCallBack);
    static void RemoveFullScreenLock();
    // No list means the locker root. The anchor places the full-screen
    // indicator; (0.5, 0.5) when none is given.
    static void DoLock(const Rects* allLockable, std::optional<Engine::Vector2> fullScreenAnchor);
    static void DoUnlock(const Rects* allLockable);

    static void SetLockerRoot(Engine::UI::RectTransform* root) { LockerRoot = root; }
    static void SetFullScreenLoadingFlagTemplate(Engine::SceneObject* flagTemplate) {
        FullScreenLoadingFlagTemplate = flagTemplate;
    }
    static void SetNoneFullScreenLoadingFlagTemplate(Engine::SceneObject* flagTemplate) {
        NoneFullScreenLoadingFlagTemplate = flagTemplate;
    }
    static bool IsFullscreenLocked() noexcept { return _isFullscreenLocked; }
    // Forgets every static: no lock, no root, no templates, no indicators.
    static void ResetStatics();

    int LockCount() const noexcept { return _lockCounter; }
    Engine::SceneObject* ShownLoadingFlag() const { return _loadingFlag.Get(); }
    // The count to 0; the indicator stays.
    void Release() noexcept { _lockCounter = 0; }

    static void Register();

private:
    static Engine::SceneObject* GetLoadingFlag(bool fullScreen);
    static void RecycleLoadingFlag(Engine::SceneObject* flag);
    static void AutoRemove(int timeout, std::function<void()> callback, std::uint64_t generation);
    void AddLockCounter(const Engine::Vector2& anchor);
    void DelayAddLoadingFlag(const Engine::Vector2& anchor);
    void DelLockCounter();

    static inline Engine::WeakRef<Engine::SceneObject> _fullScreenLoadingFlag;
    static inline std::vector<Engine::WeakRef<Engine::SceneObject>> LoadingFlagPool;
    static inline bool _isFullscreenLocked = false;
    static inline Engine::WeakRef<Engine::UI::RectTransform> LockerRoot;
    static inline Engine::WeakRef<Engine::SceneObject> FullScreenLoadingFlagTemplate;
    static inline Engine::WeakRef<Engine::SceneObject> NoneFullScreenLoadingFlagTemplate;
    // Numbers the full-screen locks, so that an expiry ends only its own.
    static inline std::uint64_t sLockGeneration = 0;

    int _lockCounter = 0;
    Engine::WeakRef<Engine::SceneObject> _loadingFlag;
};

}  // namespace EngineFramework

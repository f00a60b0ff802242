/*
 * Keeps a lock count per rectangle: DoLock and DoUnlock walk a list and raise or lower the counter
 * of the UINetLocker component on each object, adding the component at the first lock. The first
 * lock fetches a wait indicator; the last unlock pools it, or just hides it if it is the one
 * full-screen indicator. A full-screen lock is the same count on LockerRoot plus the static
 * _isFullscreenLocked, which also decides the kind of indicator a new lock gets. Indicators are
 * copies of the templates, which therefore have to be set first.
 */
#include "ui/engine/UINetLocker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/layout/Canvas.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace EngineFramework {

using Engine::UI::RectTransform;

namespace {

// Counts only together with SetOverrideSorting in DelayAddLoadingFlag, which lets the indicator's
// canvas sort by its own number.
constexpr int kIndicatorSortingOrder = 8000;

}  // namespace

Framework::UI::IUINetLocker& UINetLocker::Impl() {
    static UINetLockerImpl impl;
    return impl;
}

// Only references are dropped: indicators in the scene and the counts on single components stay as
// they are. The generation goes up instead of back to 0, so an expiry still pending cannot match a
// lock taken afterwards.
void UINetLocker::ResetStatics() {
    _fullScreenLoadingFlag = {};
    LoadingFlagPool.clear();
    _isFullscreenLocked = false;
    LockerRoot = {};
    FullScreenLoadingFlagTemplate = {};
    NoneFullScreenLoadingFlagTemplate = {};
    ++sLockGeneration;
}

// When a lock is already held, the new time-out and callback are dropped with the call.
void UINetLocker::AddFullScreenLock(float timeout, std::function<void()> timeOutCallBack) {
    if (_isFullscreenLocked) return;
    DoLock(nullptr, std::nullopt);
    _isFullscreenLocked = true;
    // Seconds become whole milliseconds, rounded down: 1.5 gives 1500. The new generation number
    // is what ties this expiry to this lock.
    AutoRemove(static_cast<int>(std::floor(timeout * 1000)), std::move(timeOutCallBack), ++sLockGeneration);
}

// The delayed call cannot be cancelled here, so it checks on arrival whether it still applies. Say
// lock 1 has 5 seconds, is removed after 2, and lock 2 starts after 3: at 5 seconds the expiry
// carries generation 1, finds 2 and leaves lock 2 alone.
void UINetLocker::AutoRemove(int timeout, std::function<void()> callback, std::uint64_t generation) {
    const float start = Engine::Time::RealtimeSinceStartup();
    Engine::AfterDelay(timeout, [start, generation, callback = std::move(callback)] {
        try {
            Engine::Console::Log(
                fmt::format("[FullScreen Locker]Wait Time:{}", Engine::Time::RealtimeSinceStartup() - start));
            // A later lock is not this expiry's to end.
            if (!_isFullscreenLocked || generation != sLockGeneration) return;
            // Unlocking comes before the callback, so the callback can take a new full-screen lock
            // without it being ignored as a second one.
            RemoveFullScreenLock();
            if (callback) callback();
        } catch (const std::exception& error) {
            Engine::Console::LogException(error);
        }
    });
}

void UINetLocker::RemoveFullScreenLock() {
    if (!_isFullscreenLocked) return;
    // A root that no longer exists gives a null entry, which DoUnlock skips; the flag is still
    // cleared below.
    const Rects root{LockerRoot.Get()};
    DoUnlock(&root);
    _isFullscreenLocked = false;
}

void UINetLocker::DoLock(const Rects* allLockable, std::optional<Engine::Vector2> fullScreenAnchor) {
    const Engine::Vector2 anchor = fullScreenAnchor.value_or(Engine::Vector2{0.5f, 0.5f});
    Rects root;
    if (allLockable == nullptr) {
        root.push_back(LockerRoot.Get());
        allLockable = &root;
        // Has to be set before the counters go up, because DelayAddLoadingFlag reads it to choose
        // the full-screen indicator.
        _isFullscreenLocked = true;
    }
    for (RectTransform* rect : *allLockable) {
        // Null entries are skipped, so one missing rectangle does not stop the others from being
        // locked.
        if (rect == nullptr) continue;
        Engine::SceneObject& object = rect->GetSceneObject();
        auto* locker = object.GetComponent<UINetLocker>();
        if (locker == nullptr) locker = &object.AddComponent<UINetLocker>();
        locker->AddLockCounter(anchor);
    }
}

void UINetLocker::DoUnlock(const Rects* allLockable) {
    Rects root;
    if (allLockable == nullptr) {
        root.push_back(LockerRoot.Get());
        allLockable = &root;
        _isFullscreenLocked = true;
    }
    for (RectTransform* rect : *allLockable) {
        if (rect == nullptr) continue;
        if (auto* locker = rect->GetSceneObject().GetComponent<UINetLocker>()) locker->DelLockCounter();
    }
}

// Nested locks share one indicator. If none could be shown earlier, for want of a template, the
// next lock tries again.
void UINetLocker::AddLockCounter(const Engine::Vector2& anchor) {
    ++_lockCounter;
    if (_lockCounter > 0 && !_loadingFlag) DelayAddLoadingFlag(anchor);
}

void UINetLocker::DelayAddLoadingFlag(const Engine::Vector2& anchor) {
    Engine::SceneObject* flag = nullptr;
    // Tests the global state, not this object: a single rectangle locked during a full-screen lock
    // also gets the shared indicator and moves it to its own anchor.
    if (_isFullscreenLocked) {
        flag = GetLoadingFlag(true);
        if (flag == nullptr) return;
        if (RectTransform* rect = RectTransform::Of(flag->GetTransform())) {
            rect->SetAnchorMin(anchor);
            rect->SetAnchorMax(anchor);
        }
    } else {
        flag = GetLoadingFlag(false);
        if (flag == nullptr) return;
        Engine::Transform& target = GetTransform();
        Engine::Transform& flagTransform = flag->GetTransform();
        // The indicator becomes a sibling of the target, not a child, so copying the target's
        // anchors, size, pivot and position places it exactly over the target.
        flagTransform.SetParent(target.Parent(), false);
        if (const RectTransform* source = RectTransform::Of(target)) {
            if (RectTransform* rect = RectTransform::Of(flagTransform)) {
                rect->SetAnchorMax(source->AnchorMax());
                rect->SetAnchorMin(source->AnchorMin());
                rect->SetSizeDelta(source->SizeDelta());
                rect->SetPivot(source->Pivot());
                rect->SetAnchoredPosition(source->AnchoredPosition());
            }
        }
        // Last first, so the target's index is the one the list keeps.
        flagTransform.SetAsLastSibling();
        flagTransform.SetSiblingIndex(target.GetSiblingIndex() + 1);
    }
    _loadingFlag = flag;
    if (auto* canvas = flag->GetComponent<Engine::UI::Canvas>()) {
        canvas->SetSortingOrder(kIndicatorSortingOrder);
        canvas->SetOverrideSorting(true);
    }
}

// An unlock without a matching lock takes the count to -1, which is then put back to 0, so surplus
// unlocks do not build up a debt. After Release, such an unlock is also what clears the indicator
// left behind.
void UINetLocker::DelLockCounter() {
    --_lockCounter;
    if (_lockCounter >= 1) return;
    // The first test matters when there is no root: two null pointers would otherwise compare
    // equal and make any object without a RectTransform count as the root.
    const bool isRoot = LockerRoot && LockerRoot.Get() == GetComponent<RectTransform>();
    if (Engine::SceneObject* flag = _loadingFlag.Get()) {
        // The shared full-screen indicator stays while a full-screen lock
        // still holds it.
        const bool shared = flag == _fullScreenLoadingFlag.Get();
        if (!shared || isRoot || !_isFullscreenLocked) RecycleLoadingFlag(flag);
    }
    _loadingFlag = {};
    _lockCounter = 0;
    if (isRoot) _isFullscreenLocked = false;
}

Engine::SceneObject* UINetLocker::GetLoadingFlag(bool fullScreen) {
    if (fullScreen) {
        RectTransform* root = LockerRoot.Get();
        if (root == nullptr) return nullptr;
        // Made on first use and then kept; a copy destroyed along with its scene leaves the weak
        // reference empty and is replaced here.
        if (!_fullScreenLoadingFlag) {
            Engine::SceneObject* flagTemplate = FullScreenLoadingFlagTemplate.Get();
            if (flagTemplate == nullptr) return nullptr;
            _fullScreenLoadingFlag = &Engine::Instantiate(*flagTemplate, &root->GetTransform(), false);
        }
        Engine::SceneObject* flag = _fullScreenLoadingFlag.Get();
        flag->SetActive(true);
        flag->GetTransform().SetAsLastSibling();
        return flag;
    }
    Engine::SceneObject* flag = nullptr;
    // Pooled indicators may have been destroyed meanwhile; their entries come back null and are
    // discarded until a live one turns up.
    while (flag == nullptr && !LoadingFlagPool.empty()) {
        flag = LoadingFlagPool.back().Get();
        LoadingFlagPool.pop_back();
    }
    if (flag == nullptr) {
        Engine::SceneObject* flagTemplate = NoneFullScreenLoadingFlagTemplate.Get();
        if (flagTemplate == nullptr) return nullptr;
        flag = &Engine::Instantiate(*flagTemplate);
    }
    flag->SetActive(true);
    return flag;
}

// The full-screen indicator stays under the root for the next lock. Others are pooled, or
// destroyed when there is no root to keep them under.
void UINetLocker::RecycleLoadingFlag(Engine::SceneObject* flag) {
    if (flag == nullptr) return;
    if (flag == _fullScreenLoadingFlag.Get()) {
        flag->SetActive(false);
        return;
    }
    RectTransform* root = LockerRoot.Get();
    if (root == nullptr) {
        Engine::Destroy(flag);
        return;
    }
    LoadingFlagPool.emplace_back(flag);
    flag->SetActive(false);
    // Moved under the root so that the pooled indicator does not go down with the window it was
    // covering.
    flag->GetTransform().SetParent(&root->GetTransform(), false);
}

bool UINetLocker::UINetLockerImpl::AddFullScreenLock(float timeout, std::function<void()> timeOutCallBack) {
    // Past this check the answer is true even when a lock is already held and the call changes
    // nothing.
    if (!LockerRoot || !FullScreenLoadingFlagTemplate) return false;
    UINetLocker::AddFullScreenLock(timeout, std::move(timeOutCallBack));
    return true;
}

void UINetLocker::UINetLockerImpl::RemoveFullScreenLock() { UINetLocker::RemoveFullScreenLock(); }

namespace {

// The rectangles a target stands for; none for any other type.
std::optional<UINetLocker::Rects> TargetRects(const Framework::Type& targetType, const std::any& target) {
    // Types are compared by address, and the value inside the std::any has to match as well;
    // otherwise the target yields no list.
    static const Framework::Type& rectType = Framework::TypeOf<RectTransform*>();
    static const Framework::Type& arrayType = Framework::TypeOf<UINetLocker::Rects>();
    if (&targetType == &rectType) {
        if (auto* const* rect = std::any_cast<RectTransform*>(&target)) return UINetLocker::Rects{*rect};
    } else if (&targetType == &arrayType) {
        if (const auto* rects = std::any_cast<UINetLocker::Rects>(&target)) return *rects;
    }
    return std::nullopt;
}

}  // namespace

bool UINetLocker::UINetLockerImpl::LockTarget(const Framework::Type& targetType, std::any target,
                                              std::any localParam) {
    const std::optional<Rects> rects = TargetRects(targetType, target);
    if (!rects) return false;
    std::optional<Engine::Vector2> anchor;
    if (const auto* point = std::any_cast<Engine::Vector2>(&localParam)) anchor = *point;
    // The pointer is never null here, so an empty list locks nothing instead of falling back to
    // the root. A localParam of another type leaves the anchor unset, which DoLock takes as the
    // centre.
    DoLock(&*rects, anchor);
    return false;
}

void UINetLocker::UINetLockerImpl::UnlockTarget(const Framework::Type& targetType, std::any target) {
    if (const std::optional<Rects> rects = TargetRects(targetType, target)) DoUnlock(&*rects);
}

void UINetLocker::Register() {
    Framework::RegisterType<UINetLocker, Engine::Behaviour>("EngineFramework.UINetLocker");
    Framework::RegisterType<UINetLockerImpl, Framework::Object, Framework::UI::IUINetLocker>(
        "EngineFramework.UINetLocker.UINetLockerImpl");
}

}  // namespace EngineFramework

/*
 * Keeps one layer's windows in a list, front window first, and brings their sorting places, cover
 * states and visibility in line with it. Changes to the list raise mVersion, and Refresh then
 * walks the windows to renumber, cover and reveal them. The loops that call window hooks run over
 * a copy of the list, because a hook may add or remove windows. Closed windows go back through the
 * manager, which holds the pool, and Back asks it first for a request that can be cancelled.
 */
#include "ui/UIGroup.h"

#include "ui/UIManager.h"
#include "ui/WindowIdentity.h"

#include <algorithm>

namespace Framework::UI {

namespace {
bool Matches(const IUIWindow* window, std::string_view packageName, std::string_view assetName) {
    return window->PackageName() == packageName && window->AssetName() == assetName;
}
}  // namespace

UIGroup::UIGroup(std::string name, int depth, IUIGroupHelper* groupHelper, UIManager* uiManager)
    : mName(std::move(name)), mUIManager(uiManager), mHelper(groupHelper) {
    SetDepth(depth);
}

void UIGroup::SetDepth(int value) {
    if (mDepth == value) return;
    // Stored before Refresh, which hands the new depth to the windows.
    mDepth = value;
    mHelper->SetDepth(value);
    Refresh(std::any());
}

bool UIGroup::HasWindow(const Type& windowType) const {
    return std::any_of(mWindows.begin(), mWindows.end(),
                       [&](IUIWindow* window) { return IsWindowOfType(*window, windowType); });
}

bool UIGroup::HasWindow(int id) const { return GetWindow(id) != nullptr; }

bool UIGroup::HasWindow(std::string_view packageName, std::string_view assetName) const {
    return GetWindow(packageName, assetName) != nullptr;
}

IUIWindow* UIGroup::GetWindow(int id) const {
    for (IUIWindow* window : mWindows) {
        if (window->Id() == id) return window;
    }
    return nullptr;
}

IUIWindow* UIGroup::GetWindow(std::string_view packageName, std::string_view assetName) const {
    // An empty name matches nothing, whatever the list holds.
    if (packageName.empty() || assetName.empty()) return nullptr;
    for (IUIWindow* window : mWindows) {
        if (Matches(window, packageName, assetName)) return window;
    }
    return nullptr;
}

std::vector<IUIWindow*> UIGroup::GetWindows(std::string_view packageName, std::string_view assetName) const {
    std::vector<IUIWindow*> found;
    GetWindows(found, packageName, assetName);
    return found;
}

void UIGroup::GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName,
                         std::string_view assetName) const {
    if (packageName.empty() || assetName.empty()) return;
    for (IUIWindow* window : mWindows) {
        if (Matches(window, packageName, assetName)) list.push_back(window);
    }
}

std::vector<IUIWindow*> UIGroup::GetAllWindows() const { return {mWindows.begin(), mWindows.end()}; }

void UIGroup::GetAllWindows(std::vector<IUIWindow*>& list) const {
    list.insert(list.end(), mWindows.begin(), mWindows.end());
}

void UIGroup::FocusWindow(IUIWindow* window, std::any userData) {
    if (window == nullptr) return;
    // Taking the window out first keeps it from standing in the list twice.
    mWindows.remove(window);
    mWindows.push_front(window);
    ++mVersion;
    Refresh(userData);
}

void UIGroup::AddWindow(IUIWindow* window) {
    mWindows.push_front(window);
    ++mVersion;
    Refresh(std::any());
}

void UIGroup::RemoveWindow(IUIWindow* window) {
    if (window == nullptr) return;
    Erase(window);
    Refresh(std::any());
}

void UIGroup::Refresh(const std::any& userData) {
    // A hook that changes the list stops this walk: the change refreshes by
    // itself (or, for the close loops, wants no refresh).
    const unsigned version = mVersion;
    const std::vector<IUIWindow*> windows(mWindows.begin(), mWindows.end());
    // Places count down from the front: with three windows the front one gets 3, the next 2 and
    // the last 1.
    int place = static_cast<int>(windows.size());
    bool front = true;
    for (IUIWindow* window : windows) {
        if (window == nullptr) break;
        window->DepthChanged(mDepth, place);
        if (mVersion != version) return;
        if (front) {
            // Only a change of state calls Reveal or Cover, so a repeated refresh does not fire
            // the hooks again.
            if (window->Covered()) {
                window->SetCovered(false);
                window->Reveal(userData);
            }
            front = false;
        } else if (!window->Covered()) {
            window->SetCovered(true);
            window->Cover();
        }
        if (mVersion != version) return;
        --place;
    }
}

// Walks from the front until an opened full window is met and hides what lies behind it. With a
// popup, an opened full window and a third window, the first two are activated and the third is
// not; windows that ignore the front window's hiding keep their state.
void UIGroup::RefreshStatus() {
    const std::vector<IUIWindow*> windows(mWindows.begin(), mWindows.end());
    bool show = true;
    for (IUIWindow* window : windows) {
        if (!Contains(window)) continue;
        if (window->IgnoreFrontWindowHide()) continue;
        if (show) {
            window->SetActive(true);
            // Asked again because SetActive may have run a hook that took the window out.
            if (Contains(window) && window->IsFullWindow()) show = !window->IsOpened();
        } else {
            window->SetActive(false);
        }
    }
}

bool UIGroup::Back() {
    // The last window of a group is not closed by a back step.
    if (WindowCount() < 2) return false;
    // A request still loading is cancelled before an open window is closed.
    if (mUIManager->BackGroup(this)) return true;
    const std::vector<IUIWindow*> windows(mWindows.begin(), mWindows.end());
    for (IUIWindow* window : windows) {
        if (!Contains(window) || window->IgnoreBack()) continue;
        mUIManager->CloseWindowInternal(window, true, true);
        return true;
    }
    return false;
}

void UIGroup::CloseAllWindows() {
    // Windows a close hook opens meanwhile are not in the snapshot and stay.
    const std::vector<IUIWindow*> windows(mWindows.begin(), mWindows.end());
    for (IUIWindow* window : windows) {
        if (!Contains(window)) continue;
        if (window->IsOpened()) {
            if (window->IsFullScreenNoScene()) mUIManager->GetUIHelper()->PopPushNoNeedSceneRendering();
            window->Close(false, false);
            mUIManager->ReturnClosedWindow(window);
        }
        // Erase does not refresh, so windows about to close are not revealed one after another;
        // the single refresh follows the loop.
        Erase(window);
    }
    if (!mWindows.empty()) Refresh(std::any());
    mUIManager->CloseAllLoadingWindowsInGroup(this);
}

template <class Keep>
void UIGroup::CloseOthers(Keep keep) {
    const std::vector<IUIWindow*> windows(mWindows.begin(), mWindows.end());
    for (IUIWindow* window : windows) {
        // An earlier close may have removed this window, so its address is looked up before keep
        // or any method touches it.
        if (!Contains(window) || keep(window)) continue;
        if (window->IsFullScreenNoScene()) mUIManager->GetUIHelper()->PopPushNoNeedSceneRendering();
        window->Close(false, false);
        mUIManager->ReturnClosedWindow(window);
        Erase(window);
    }
}

bool UIGroup::Contains(const IUIWindow* window) const {
    return std::find(mWindows.begin(), mWindows.end(), window) != mWindows.end();
}

void UIGroup::Erase(IUIWindow* window) {
    mWindows.remove(window);
    ++mVersion;
}

void UIGroup::CloseAllOtherWindows(IUIWindow* window) {
    CloseOthers([window](IUIWindow* each) { return each == window; });
}

void UIGroup::CloseAllOtherWindows(std::string_view packageName, std::string_view assetName) {
    // Several windows of the same package and asset all stay.
    CloseOthers([&](IUIWindow* each) { return Matches(each, packageName, assetName); });
}

float UIGroup::Alpha() const { return mHelper->GroupAlpha(); }
void UIGroup::SetAlpha(float value) { mHelper->SetGroupAlpha(value); }

void UIGroup::Destroy() {
    mName.clear();
    // Drops the pointers without closing anything; UIManager::Shutdown closes the windows before
    // it comes here.
    mWindows.clear();
    ++mVersion;
    mUIManager = nullptr;
    if (mHelper != nullptr) mHelper->Destroy();
}

}  // namespace Framework::UI

/*
 * Runs a window's life from Init through Open, Cover, Reveal and Close to Release, with its
 * sounds, animation clips, canvas sorting and input locks. Opening and closing each play a clip if
 * one is found and finish from a timer, or finish at once without one. Each lock taken on the
 * manager is remembered in a flag of its own, so that it is given back once even when the window
 * closes early. FullWindow and PopWindow add guards against double opening and closing, and
 * PopWindow a short scale tween.
 */
#include "ui/engine/windows/UIWindow.h"

#include "framework/audio/IAudioManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/routine/WaitForSeconds.h"
#include "platform/ui/graphics/Graphic.h"
#include "ui/UIManager.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/WindowOpenAnimationCompleteEventArgs.h"
#include "ui/events/WindowRevealEventArgs.h"

#include <algorithm>
#include <cctype>

namespace EngineFramework {

using Framework::FrameworkManager;
using Framework::UI::UILoadMode;

namespace {

// Finished at its first step. OnLoadData returns it by default, so a caller gets a routine to run
// even when there is nothing to load.
class FinishedRoutine final : public Framework::IRoutine {
public:
    bool MoveNext() override { return false; }
};

// Empty text counts as blank too. The unsigned char parameter matters: isspace is undefined for
// negative char values.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool LockMode(Framework::UI::IUIManager* manager) {
    return manager != nullptr && manager->UILoadMode() == UILoadMode::Lock;
}

}  // namespace

// Covers a window destroyed during its close clip, whose lock would otherwise stay with the
// manager.
UIWindow::~UIWindow() { GiveBackCloseLock(); }

void UIWindow::Init(Engine::SceneObject& object, std::string_view packageName, std::string_view assetName) {
    UIBase::Init(-1, object);
    // Stands for "no depth applied yet", so the first DepthChanged is not skipped as unchanged.
    mCachedDepth = INT_MIN;
    mCanvas.clear();
    for (Engine::UI::Canvas* canvas : object.GetComponentsInChildren<Engine::UI::Canvas>(true)) {
        // The sorting order is stored as authored, and DepthChanged adds its offset to this value,
        // so repeated changes don't pile up.
        mCanvas.emplace_back(canvas, canvas->SortingOrder());
    }
    START_WIDGET_ID = 0;
    mPackageName = packageName;
    mAssetName = assetName;
    mCovered = false;
    UIBase::Init();
}

// Shows the window again under the id and group it already has, without going through Open(). The
// sound and the animation start before the new data is fed.
void UIWindow::ReOpen(std::any userData) {
    SetActive(true);
    PlayWindowOpenSound();
    PlayWindowOpenAnimation();
    OnFeedUIData(userData);
    SetData(userData);
    OnReOpen(userData);
}

void UIWindow::Lock() {
    if (auto* manager = UIManager()) manager->Lock();
}

void UIWindow::UnLock() {
    if (auto* manager = UIManager()) manager->UnLock();
}

bool UIWindow::IsLocked() const {
    auto* manager = UIManager();
    return manager != nullptr && manager->IsLocked();
}

void UIWindow::CloseSelf() {
    if (auto* manager = UIManager()) manager->CloseWindow(Id());
}

void UIWindow::Publish(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    EventManager()->Publish(sender, e);
}

void UIWindow::PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    EventManager()->PublishNow(sender, e);
}

std::string UIWindow::SceneObjectName() const {
    const Engine::SceneObject* object = SceneObject();
    return object ? object->Name() : std::string();
}

void UIWindow::OnOpen() {
    mInOnOpenBlock = true;
    try {
        OnOpen(Data());
    } catch (...) {
        // Cleared on a throw as well, or the window would go on counting as inside its OnOpen
        // hook.
        mInOnOpenBlock = false;
        throw;
    }
    mInOnOpenBlock = false;
}

void UIWindow::Release() {
    GiveBackCloseLock();
    ReleaseAllWidgets();
    // Fetched before the base release, so destroying the object doesn't depend on what that
    // release leaves set.
    Engine::SceneObject* object = SceneObject();
    UIBase::Release();
    Engine::Destroy(object);
    mCanvas.clear();
    mGroup = nullptr;
    mCovered = false;
}

void UIWindow::Close() {
    // Closed before the open clip ended: the lock goes back here, and with the flag down the
    // clip's timer won't unlock a second time.
    if (mLocked) {
        mLocked = false;
        UnLock();
    }
    GiveBackCloseLock();
    // Kept because the id is reset before the widgets close, while the close event still has to
    // name the window by its old id.
    const int windowId = Id();
    SetId(-1);
    CloseAllWidgets();
    mCachedDepth = INT_MIN;
    mCovered = false;
    UIBaseT<std::any>::Close();
    if (mGroup != nullptr) mGroup->RefreshStatus();
    // Once the framework is shut down there is no one to tell, so the event and the return to the
    // pool are skipped.
    if (FrameworkManager::IsValid()) {
        const std::string groupName = mGroup ? mGroup->Name() : std::string();
        Framework::UI::IUIManager* manager = UIManager();
        EventManager()->PublishNow(dynamic_cast<Framework::Object*>(manager),
                                   Framework::UI::CloseWindowEventArgs::Create(mPackageName, mAssetName, groupName,
                                                                               windowId));
        // A window kept out of the pool while its close clip played goes
        // back only now.
        if (auto* concrete = dynamic_cast<Framework::UI::UIManager*>(manager)) concrete->OnWindowClosed(this);
    }
}

// Built on first use unless a name is already set: asset "Shop" gives "A_UI_Shop_Open".
const std::string& UIWindow::OpenWindowAnimation() {
    if (mOpenWindowAnimation.empty()) {
        mOpenWindowAnimation = Framework::Utility::Text::Format("A_UI_{0}_Open", mAssetName);
    }
    return mOpenWindowAnimation;
}

const std::string& UIWindow::CloseWindowAnimation() {
    if (mCloseWindowAnimation.empty()) {
        mCloseWindowAnimation = Framework::Utility::Text::Format("A_UI_{0}_Close", mAssetName);
    }
    return mCloseWindowAnimation;
}

Engine::UI::Animation* UIWindow::Animation() {
    if (!mAnimationInternal) mAnimationInternal = GetSceneObject().GetComponent<Engine::UI::Animation>();
    return mAnimationInternal.Get();
}

void UIWindow::Awake() { mAnimationInternal = GetSceneObject().GetComponent<Engine::UI::Animation>(); }

std::unique_ptr<Framework::IRoutine> UIWindow::OnLoadData(Framework::UI::LoadDataResult*, std::any) {
    return std::make_unique<FinishedRoutine>();
}

void UIWindow::Open(int id, Framework::UI::IUIGroup* group, std::any userData) {
    if (IsOpened()) return;
    // A close asked from an earlier opening's hook is done with.
    mMarkCloseWhileOpenFlag = false;
    // Group and id are set before the data is fed and the base opens, so the hooks run from there
    // can already use them.
    mGroup = group;
    SetId(id);
    OnFeedUIData(userData);
    UIBaseT<std::any>::Open(std::move(userData));
    PlayWindowOpenSound();
    PlayWindowOpenAnimation();
}

void UIWindow::Opened() {
    if (mGroup != nullptr) mGroup->RefreshStatus();
    EventManager()->PublishNow(this, Framework::UI::WindowOpenAnimationCompleteEventArgs::Create(this));
}

// With an animation the window stays open until the clip's timer calls the plain Close(); without
// one it closes before this returns.
void UIWindow::Close(bool playAudio, bool playAnimation) {
    if (!IsOpened()) return;
    if (playAudio) PlayWindowCloseSound();
    if (playAnimation) {
        PlayWindowCloseAnimation();
    } else {
        Close();
    }
}

void UIWindow::Cover() {
    // The flag changes before the hook, so OnCover already sees the window as covered; Reveal
    // keeps the same order.
    mCovered = true;
    OnCover();
}

void UIWindow::Reveal(std::any userData) {
    mCovered = false;
    OnReveal(userData);
    EventManager()->PublishNow(this, Framework::UI::WindowRevealEventArgs::Create(this));
}

void UIWindow::DepthChanged(int groupDepth, int depthInUIGroup) {
    // The first window of a group adds nothing for its own depth. Group depth 2 and window depth 3
    // give 2 * GroupDepthFactor + 2 * UIDepthFactor, and a canvas authored at 5 ends up at 5 plus
    // that sum.
    const int offset = groupDepth * GroupDepthFactor + (depthInUIGroup - 1) * UIDepthFactor;
    // An unchanged offset also leaves the depth event unfired.
    if (offset == mCachedDepth) return;
    mCachedDepth = offset;
    for (const auto& [canvas, authored] : mCanvas) {
        if (Engine::UI::Canvas* live = canvas.Get()) {
            live->SetOverrideSorting(true);
            live->SetSortingOrder(authored + offset);
        }
    }
    mDepthChangeEvent.Invoke(offset);
}

void UIWindow::PlayWindowOpenSound() {
    if (OpenWindowSound().empty() || SoundEffectGroup().empty()) return;
    if (auto* audio = FrameworkManager::GetManager<Framework::Audio::IAudioManager>()) {
        audio->PlayAudio(OpenWindowSound(), SoundEffectGroup(), nullptr);
    }
}

void UIWindow::PlayWindowCloseSound() {
    if (!FrameworkManager::IsValid() || CloseWindowSound().empty() || SoundEffectGroup().empty()) return;
    if (auto* audio = FrameworkManager::GetManager<Framework::Audio::IAudioManager>()) {
        audio->PlayAudio(CloseWindowSound(), SoundEffectGroup(), nullptr);
    }
}

// The window's own clip comes first, then the common one. None means there is nothing to play, and
// both callers then finish at once.
const Engine::UI::Animation::Clip* UIWindow::ChooseClip(const std::string& own, const std::string& common) {
    Engine::UI::Animation* animation = Animation();
    if (animation == nullptr) return nullptr;
    if (!own.empty()) {
        if (const auto* clip = animation->GetClip(own)) return clip;
    }
    return common.empty() ? nullptr : animation->GetClip(common);
}

void UIWindow::PlayWindowOpenAnimation() {
    if (mForbiddenAnimation) return;
    mLocked = false;
    const auto* clip = ChooseClip(OpenWindowAnimation(), mOpenWindowCommonAnimation);
    if (clip == nullptr) {
        // Without a clip the opening still reports completion, so listeners get the event either
        // way.
        Opened();
        return;
    }
    if (IsLockOnOpenAnimation() && LockMode(UIManager())) {
        UIManager()->Lock();
        mLocked = true;
    }
    Animation()->Play(clip->name);
    // The clip length is in seconds and the timer takes milliseconds: 0.3 becomes 300. The weak
    // reference lets the timer outlive the window.
    CreateTimer(clip->length * 1000.0f, [self = Engine::WeakRef<UIWindow>(this)] {
        UIWindow* window = self.Get();
        if (window == nullptr) return;
        // Give back only what was taken: the mode may have changed meanwhile.
        if (window->mLocked) {
            window->UnLock();
            window->mLocked = false;
        }
        window->Opened();
    });
}

void UIWindow::PlayWindowCloseAnimation() {
    const auto* clip = ChooseClip(CloseWindowAnimation(), mCloseWindowCommonAnimation);
    if (clip == nullptr) {
        Close();
        return;
    }
    StartCo(CloseRoutine(clip->length, clip->name));
}

// The clip name is taken by value because the coroutine goes on after its caller has returned,
// when a reference could dangle.
Engine::Routine UIWindow::CloseRoutine(float length, std::string clip) {
    if (LockMode(UIManager())) {
        UIManager()->Lock();
        mCloseLocked = true;
    }
    if (Engine::UI::Animation* animation = Animation()) animation->Play(clip);
    Engine::WaitForSeconds wait(length);
    co_await static_cast<Framework::IRoutine&>(wait);
    CreateTimer(length * 1000.0f, [self = Engine::WeakRef<UIWindow>(this)] {
        if (UIWindow* window = self.Get()) window->Close();
    });
}

void UIWindow::GiveBackCloseLock() {
    if (!mCloseLocked) return;
    // Cleared before unlocking, so Close(), Release() and the destructor can each call this and
    // only the first gives the lock back.
    mCloseLocked = false;
    if (FrameworkManager::IsValid()) UnLock();
}

// Finds a control below the window by path and wraps its transform in a node with the group name
// and window id. An index of 1 or more picks among children of the same name: "List/Item" with
// index 1 is the second "Item" under "List". With index 0, or without a slash, the path lookup
// alone decides.
std::shared_ptr<Framework::UI::IUINodeBase> UIWindow::FindUICtrl(const Framework::Type& type,
                                                                 std::string_view ctrlName, int ctrlIndex) {
    Engine::UI::RectTransform* own = Transform();
    if (own == nullptr) return nullptr;
    Engine::Transform* root = &own->GetTransform();
    Engine::Transform* target = nullptr;
    const auto slash = ctrlName.rfind('/');
    if (IsBlank(ctrlName)) {
        // A blank name means the window's own root.
        target = root;
    } else if (ctrlIndex >= 1 && slash != std::string_view::npos && slash >= 1 && slash + 1 < ctrlName.size()) {
        Engine::Transform* parent = root->FindByPath(ctrlName.substr(0, slash));
        if (parent == nullptr) return nullptr;
        const std::string_view leaf = ctrlName.substr(slash + 1);
        int counted = 0;
        for (std::size_t i = 0; i < parent->ChildCount() && target == nullptr; ++i) {
            Engine::Transform& child = parent->GetChild(i);
            if (child.GetSceneObject().Name() != leaf) continue;
            // Counts only children whose name matches, from 0. With too few of them target stays
            // null and the search answers none.
            if (counted++ == ctrlIndex) target = &child;
        }
    } else {
        target = root->FindByPath(ctrlName);
    }
    if (target == nullptr) return nullptr;
    // The transform itself answers: its plain form, or the rectangle form
    // it carries.
    auto& registry = Framework::TypeRegistry::Instance();
    Framework::Object* candidate = nullptr;
    // The plain transform is tried first, and the first form whose registered type fits the
    // requested one wins. Other components on the object are not considered.
    for (Framework::Object* form : {static_cast<Framework::Object*>(target),
                                    static_cast<Framework::Object*>(
                                        target->GetSceneObject().GetComponent<Engine::UI::RectTransform>())}) {
        if (form == nullptr) continue;
        const Framework::Type* formType = registry.Find(typeid(*form));
        if (formType != nullptr && type.IsAssignableFrom(*formType)) {
            candidate = form;
            break;
        }
    }
    if (candidate == nullptr) return nullptr;
    return UINodeBase::MakeUntyped(candidate, mGroup ? mGroup->Name() : std::string(), Id());
}

void FullWindow::Open() {
    if (IsOpened()) return;
    // Raised before OpenCore(), so whatever that runs sees an open window and a nested Open()
    // returns at once.
    SetIsOpened(true);
    OpenCore();
}

void FullWindow::Close() {
    // UIWindow::Close() has no such check itself; without this one a second close would send the
    // close event again.
    if (IsOpened()) UIWindow::Close();
}

PopWindow::~PopWindow() {
    // The tween is stopped and its lock given back here for a window destroyed while still scaling
    // up.
    if (mOpenTween) mOpenTween->Kill();
    GiveBackTweenLock();
}

void PopWindow::Open() {
    if (IsOpened()) return;
    SetMask();
    SetIsOpened(true);
    OpenCore();
    DoOpenPopWindowTween(nullptr);
}

void PopWindow::Close() {
    if (!IsOpened()) return;
    // Closing during the opening tween stops it, so its lock is given back by hand below.
    if (mOpenTween) {
        mOpenTween->Kill();
        mOpenTween.reset();
    }
    GiveBackTweenLock();
    UIWindow::Close();
}

void PopWindow::SetMask() {
    Engine::Transform* mask = GetTransform().Find("Mask");
    if (mask == nullptr) return;
    mask->SetLocalScale(Engine::Vector3{1.06f, 1.06f, 1.06f});
    auto* image = mask->GetSceneObject().GetComponent<Engine::UI::Image>();
    if (image == nullptr) return;
    Engine::Color color = image->Color();
    // Read before it is zeroed, as the fade needs it as its goal: a mask authored at 0.7 goes from
    // 0 to 0.7 in 0.15 seconds.
    const float alpha = color.a;
    color.a = 0;
    image->SetColor(color);
    Engine::UI::FadeAlpha(*image, alpha, 0.15f);
}

// Scales the window from 0.95 to full size in 0.12 seconds with the manager locked. A tween still
// running is killed and its lock returned first, so a window holds at most one tween lock. Unlike
// the clip locks, this one doesn't depend on the load mode.
void PopWindow::DoOpenPopWindowTween(std::function<void()> callback) {
    if (mOpenTween) mOpenTween->Kill();
    GiveBackTweenLock();
    Lock();
    mTweenLocked = true;
    Engine::Transform& transform = GetTransform();
    transform.SetLocalScale(Engine::Vector3{0.95f, 0.95f, 0.95f});
    auto sequence = Engine::UI::NewSequence();
    sequence->Append(Engine::UI::ScaleTo(transform, Engine::Vector3::One(), 0.12f));
    sequence->OnComplete([self = Engine::WeakRef<PopWindow>(this), callback = std::move(callback)] {
        // Runs while the lock is still held, and even if the window itself is gone by then.
        if (callback) callback();
        if (PopWindow* window = self.Get()) window->GiveBackTweenLock();
    });
    mOpenTween = std::move(sequence);
}

void PopWindow::GiveBackTweenLock() {
    if (!mTweenLocked) return;
    // The flag makes repeated calls harmless, since completion, Close() and the destructor may all
    // come here for the same tween.
    mTweenLocked = false;
    if (FrameworkManager::IsValid()) UnLock();
}

}  // namespace EngineFramework

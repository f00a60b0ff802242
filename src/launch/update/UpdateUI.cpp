/*
 * Shows launch progress, tips, the consent panel and the message panel, driven by update events.
 * Awake records the screen as the current instance, and Init loads the texts and subscribes to the
 * events. UpdateEventHandle then turns each event into labels, visible objects and a pair of
 * current and target progress, and Update moves the bar between the two on every frame. Button
 * callbacks are copied out of the event and run on a click. OnDestroy undoes the subscription and
 * gives up the instance.
 */
#include "launch/update/UpdateUI.h"

#include "engine/components/AssetComponent.h"
#include "engine/context/AppContextUtility.h"
#include "framework/asset/IAssetManager.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Text.h"
#include "launch/update/SceneParts.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "sdk/adapter/SDKAdapter.h"

#include <algorithm>

namespace Corvel {
namespace {

using SceneParts::SetActive;
using SceneParts::SetText;

// Not owned: the scene object owns the screen. Awake sets this pointer and OnDestroy clears it.
UpdateUI* gInstance = nullptr;

// A missing text shows as its key, because TryGetString writes the key into value on a miss.
std::string InLoadingText(std::string_view key) {
    std::string value;
    InLoadingLanguageHelper::Ins()->TryGetString(key, value);
    return value;
}

// Takes the first AssetComponent found, going through the loaded scenes and their root objects in
// order.
std::string Revision() {
    for (const Engine::Scene& scene : Engine::Scenes::LoadedScenes()) {
        for (Engine::SceneObject* root : scene.GetRootObjects()) {
            const auto found = root->GetComponentsInChildren<EngineFramework::AssetComponent>(true);
            if (!found.empty()) return found.front()->Revision();
        }
    }
    return "N/A";
}

std::string DefaultPackageVersion() {
    auto* assets = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (!assets) return "N/A";
    std::string name;
    std::string version;
    // The order matters: the version query needs the name that the first call fills in. If either
    // call fails the label shows N/A.
    if (!assets->GetDefaultPackageName(name) || !assets->GetPackageVersion(name, version)) return "N/A";
    return version;
}

}  // namespace

UpdateUI* UpdateUI::Instance() noexcept { return gInstance; }
void UpdateUI::SetInstance(UpdateUI* screen) noexcept { gInstance = screen; }

// Destroys the whole scene object, not just this component. The pointer is not reset here, as
// OnDestroy does that.
void UpdateUI::TryDestroyInstance() {
    if (gInstance) Engine::Destroy(&gInstance->GetSceneObject());
}

void UpdateUI::Awake() {
    gInstance = this;
    if (Engine::UI::CanvasScaler* scaler = baseCanvasScaler.Get()) scaler->SetReferenceResolution({720, 1280});
    if (UpdateUITipPanel* panel = tipPanel.Get()) panel->Hide();
}

// May run again: progress and texts start over, while mSubscribed keeps the handler from being
// subscribed twice.
void UpdateUI::Init() {
    mCurrentProgress = 0;
    mTargetProgress = 0;
    // Must come before Ins, which would otherwise return the old table or a holder that is not
    // stored.
    InLoadingLanguageHelper::Reload();
    mLanguageConfigs = InLoadingLanguageHelper::Ins();
    if (auto* events = Framework::FrameworkManager::GetManager<Framework::Event::IEventManager>(); events && !mSubscribed) {
        events->Subscribe(UpdateEventArgs::EventId(), Framework::MakeDelegate<&UpdateUI::UpdateEventHandle>(this));
        mSubscribed = true;
    }
    RefreshVersion();
    // Stays hidden until the SDKInitEnd event shows it.
    SetActive(sdkSupportBtn.Get(), false);
}

// Builds two lines, for example "1.2.0 (34) 567" above the default package's version, with N/A for
// a revision or package version that can't be found.
void UpdateUI::RefreshVersion() {
    Engine::UI::Label* label = versionText.Get();
    if (!label) return;
    const std::int32_t versionCode = EngineFramework::AppContextUtility::GetAndroidVersionCode();
    label->SetText(Engine::Application::Version() + " (" + std::to_string(versionCode) + ") " + Revision() + "\n" +
                   DefaultPackageVersion());
}

std::string UpdateUI::BuildDownloadSize(std::int32_t sizeInBytes) {
    if (sizeInBytes > 1048576) {
        return Framework::Utility::Text::Format("{0:F2} MB", static_cast<float>(sizeInBytes) / 1048576.0f);
    }
    if (sizeInBytes > 1024) {
        return Framework::Utility::Text::Format("{0:F2} KB", static_cast<float>(sizeInBytes) / 1024.0f);
    }
    return Framework::Utility::Text::Format("{0} Bytes", sizeInBytes);
}

void UpdateUI::SetTips(const std::string& text) { SetText(mTipsLabel, text); }

void UpdateUI::ShowTipPanel(const UpdateEventArgs& e) {
    UpdateUITipPanel* panel = tipPanel.Get();
    if (!panel) return;
    // The code below only adds what the record carries, so the panel is hidden before it is shown
    // with new content.
    panel->Hide().Show(e.Title(), e.Tips());
    if (e.Stage() == UpdateStage::UnderMaintain && e.EndTimeMs()) panel->SetLeftTime(*e.EndTimeMs());
    // The action decides whether a button appears, so a button text without an action shows
    // nothing.
    if (e.LeftBtnAction()) panel->ShowLeftBtn(e.LeftBtnText(), e.LeftBtnAction());
    if (e.RightBtnAction()) panel->ShowRightBtn(e.RightBtnText(), e.RightBtnAction());
}

void UpdateUI::UpdateEventHandle(Framework::Object*, Framework::Event::IEventArgs& args) {
    auto* e = dynamic_cast<UpdateEventArgs*>(&args);
    if (!e) return;
    // Either object may be absent from the scene, and SetActive accepts the null pointer.
    Engine::SceneObject* bar = mProgress ? &mProgress->GetSceneObject() : nullptr;
    Engine::SceneObject* tipsObject = mTipsLabel ? &mTipsLabel->GetSceneObject() : nullptr;
    switch (e->Stage()) {
        case UpdateStage::CheckResources:
            SetActive(bar, true);
            SetTips(InLoadingText("str_init_res"));
            // The bar restarts at 0 and Update fills it towards 1 at mSpeed per second.
            mCurrentProgress = 0;
            mTargetProgress = 1;
            break;
        case UpdateStage::CheckResourcesDone:
            mTargetProgress = 1;
            SetTips(InLoadingText("str_check_done"));
            // Built again so that a package version that became available after Init replaces the
            // old text.
            RefreshVersion();
            break;
        case UpdateStage::Updating: {
            if (!e->Tips().empty()) {
                SetTips(e->Tips());
            } else {
                SetTips(Framework::Utility::Text::Format("{0}/{1} ({2}/{3})", BuildDownloadSize(e->DownloadedSize()),
                                                         BuildDownloadSize(e->TotalDownloadSize()),
                                                         e->DownloadedCount(), e->TotalDownloadCount()));
            }
            mTargetProgress = 1;
            const std::int32_t total = e->TotalDownloadSize();
            // A total of 0 gives 0 instead of a division by zero, and 512 of 2048 bytes gives
            // 0.25. Since the target is 1, Update moves the bar on from there until the next event
            // sets it again.
            mCurrentProgress = total == 0 ? 0.0f
                                          : std::clamp(static_cast<float>(e->DownloadedSize()) / static_cast<float>(total),
                                                       0.0f, 1.0f);
            break;
        }
        case UpdateStage::StartGame:
            SetTips(InLoadingText("str_start_game"));
            mCurrentProgress = mTargetProgress = 1;
            break;
        case UpdateStage::Logining:
            // An empty tip keeps the text already on screen.
            if (!e->Tips().empty()) SetTips(e->Tips());
            mCurrentProgress = mTargetProgress = 1;
            break;
        case UpdateStage::LoginWaitAccept:
            // Dropped before the panel is looked up, so without a panel no callback of an earlier
            // event stays behind.
            _onClickContinue = nullptr;
            _onClickJumpTerms = nullptr;
            _onClickJumpPrivacy = nullptr;
            SetActive(bar, false);
            SetActive(tipsObject, false);
            if (Engine::SceneObject* panel = continueLogin.Get()) {
                panel->SetActive(true);
                SetText(continueBtnText, e->ContinueBtnStr());
                SetText(desContent, e->TermsTip());
                SetText(termsLink, e->TermStr());
                SetText(privacyLink, e->PrivacyStr());
                // Copied, because the record is pooled and Clear empties its actions.
                _onClickContinue = e->ContinueAction();
                _onClickJumpTerms = e->JumpTerms();
                _onClickJumpPrivacy = e->JumpPrivacy();
            }
            break;
        case UpdateStage::LoginAcceptContinue:
            // The consent step is over: its callbacks go, and the bar and tips hidden by
            // LoginWaitAccept come back.
            _onClickContinue = nullptr;
            _onClickJumpTerms = nullptr;
            _onClickJumpPrivacy = nullptr;
            SetActive(bar, true);
            SetActive(tipsObject, true);
            SetActive(continueLogin.Get(), false);
            break;
        case UpdateStage::ForceSetProgress:
            SetTips(e->Tips());
            // With both values equal the bar jumps there on the next Update, backwards too. Unlike
            // in the other stages, an empty tip clears the label.
            mCurrentProgress = mTargetProgress = e->Progress();
            break;
        case UpdateStage::LoadingResources:
            if (!e->Tips().empty()) SetTips(e->Tips());
            // Only the target moves, so the bar glides up to it: from 0.3 to 0.6 at a speed of 0.1
            // takes about 3 seconds. A target below the current value takes effect at once in
            // Update.
            mTargetProgress = e->Progress();
            // The new speed also holds for later stages, and 0 or the default of -1 keeps the old
            // one.
            if (e->Speed() > 0) mSpeed = e->Speed();
            break;
        case UpdateStage::ForceUpdatePanel:
        case UpdateStage::UnderMaintain:
            ShowTipPanel(*e);
            break;
        case UpdateStage::SDKInitEnd:
            SetActive(sdkSupportBtn.Get(), true);
            break;
    }
}

// Rising progress is smoothed, falling progress is not. With current 0.2, target 0.5, a frame of
// 0.02 seconds and speed 1 the bar goes to 0.22, and min stops the last step from passing the
// target.
void UpdateUI::Update() {
    if (mCurrentProgress >= mTargetProgress) {
        mCurrentProgress = mTargetProgress;
    } else {
        mCurrentProgress = std::min(mTargetProgress, mCurrentProgress + Engine::Time::DeltaTime() * mSpeed);
    }
    if (Engine::UI::Slider* slider = mProgress.Get()) slider->SetValue(mCurrentProgress);
}

void UpdateUI::OnClickContinue() {
    // Emptied before the call, so a second click does nothing and a callback that the action
    // causes to be stored is not wiped afterwards.
    auto action = std::exchange(_onClickContinue, nullptr);
    if (action) action();
}

void UpdateUI::OnClickJumpTerms() {
    // Unlike the continue action this one is kept, so the link can be opened repeatedly.
    if (_onClickJumpTerms) _onClickJumpTerms();
}

void UpdateUI::OnClickJumpPrivacy() {
    if (_onClickJumpPrivacy) _onClickJumpPrivacy();
}

void UpdateUI::OnClickSupportBtn() { Framework::Extensions::SDKAdapter::ShowAiHelpPage("E001", std::nullopt); }

void UpdateUI::OnDestroy() {
    // The event manager is asked for only while the framework is valid, as the screen may outlive
    // it at shutdown. The delegate names the same method and object as in Init.
    if (mSubscribed && Framework::FrameworkManager::IsValid()) {
        if (auto* events = Framework::FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Unsubscribe(UpdateEventArgs::EventId(), Framework::MakeDelegate<&UpdateUI::UpdateEventHandle>(this));
        }
    }
    mSubscribed = false;
    // Another screen may have taken the slot in its own Awake, and it must keep it.
    if (gInstance == this) gInstance = nullptr;
}

// Registers the scene references and the speed by name. The progress values, callbacks and
// subscription flag are left out, being state of the running screen.
void UpdateUI::Register() {
    Framework::RegisterType<UpdateUI, Engine::Behaviour>("Corvel.UpdateUI")
        .AddField(Engine::Field<&UpdateUI::mTipsLabel>("mTipsLabel"))
        .AddField(Engine::Field<&UpdateUI::mProgress>("mProgress"))
        .AddField(Engine::Field<&UpdateUI::continueLogin>("continueLogin"))
        .AddField(Engine::Field<&UpdateUI::continueBtnText>("continueBtnText"))
        .AddField(Engine::Field<&UpdateUI::desContent>("desContent"))
        .AddField(Engine::Field<&UpdateUI::termsLink>("termsLink"))
        .AddField(Engine::Field<&UpdateUI::privacyLink>("privacyLink"))
        .AddField(Engine::Field<&UpdateUI::baseCanvasScaler>("baseCanvasScaler"))
        .AddField(Engine::Field<&UpdateUI::versionText>("versionText"))
        .AddField(Engine::Field<&UpdateUI::tipPanel>("tipPanel"))
        .AddField(Engine::Field<&UpdateUI::sdkSupportBtn>("sdkSupportBtn"))
        .AddField(Engine::Field<&UpdateUI::mSpeed>("mSpeed"));
}

}  // namespace Corvel

#pragma once

#include "framework/base/Object.h"
#include "framework/event/IEventArgs.h"
#include "launch/text/InLoadingLanguageHelper.h"
#include "launch/update/UpdateUITipPanel.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/controls/Slider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Corvel {

// The built-in loading screen of the start scene, driven by UpdateEventArgs
// on the event manager. Absent optional references (tip panel, consent
// panel, support button) make their stages do nothing. Main thread only.
class UpdateUI final : public Engine::Behaviour {
public:
    Engine::WeakRef<Engine::UI::Label> mTipsLabel;
    Engine::WeakRef<Engine::UI::Slider> mProgress;
    Engine::WeakRef<Engine::SceneObject> continueLogin;
    Engine::WeakRef<Engine::UI::Label> continueBtnText;
    Engine::WeakRef<Engine::UI::Label> desContent;
    Engine::WeakRef<Engine::UI::Label> termsLink;
    Engine::WeakRef<Engine::UI::Label> privacyLink;
    Engine::WeakRef<Engine::UI::CanvasScaler> baseCanvasScaler;
    Engine::WeakRef<Engine::UI::Label> versionText;
    Engine::WeakRef<UpdateUITipPanel> tipPanel;
    Engine::WeakRef<Engine::SceneObject> sdkSupportBtn;
    // Progress per second while the bar eases towards its target.
    float mSpeed = 1;

    // The screen that woke last, or none.
    static UpdateUI* Instance() noexcept;
    static void SetInstance(UpdateUI* screen) noexcept;
    // Destroys the scene object of Instance when there is one.
    static void TryDestroyInstance();

    // Resets the bar, reloads the in-loading texts, starts listening and
    // shows the version line.
    void Init();

    void OnClickContinue();
    void OnClickSupportBtn();
    void OnClickJumpTerms();
    void OnClickJumpPrivacy();

    // "{0:F2} MB" above 1048576 bytes, "{0:F2} KB" above 1024, else
    // "{0} Bytes"; the decimal point whatever the process locale.
    static std::string BuildDownloadSize(std::int32_t sizeInBytes);

    float CurrentProgress() const noexcept { return mCurrentProgress; }
    float TargetProgress() const noexcept { return mTargetProgress; }

    static void Register();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateEventHandle(Framework::Object* sender, Framework::Event::IEventArgs& e);
    void RefreshVersion();
    void ShowTipPanel(const class UpdateEventArgs& e);
    void SetTips(const std::string& text);

    float mCurrentProgress = 0;
    float mTargetProgress = 0;
    std::shared_ptr<InLoadingLanguageHelper> mLanguageConfigs;
    std::function<void()> _onClickContinue;
    std::function<void()> _onClickJumpTerms;
    std::function<void()> _onClickJumpPrivacy;
    bool mSubscribed = false;
};

}  // namespace Corvel

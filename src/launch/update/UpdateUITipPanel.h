/*
 * Keeps two click actions and an optional end time on top of references to the panel's scene
 * parts. Show sets the texts and switches the panel on, the button and timer calls work
 * independently of it, and Hide clears both buttons and the timer before switching the panel off.
 */
#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/events/PointerEventData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Corvel {

// The update screen's panel: a title, a message, up to two buttons and a
// countdown. Every call returns the panel, so calls chain.
class UpdateUITipPanel final : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    Engine::WeakRef<Engine::UI::Label> titleText;
    Engine::WeakRef<Engine::UI::Label> messageText;
    Engine::WeakRef<Engine::UI::Label> timerText;
    Engine::WeakRef<Engine::SceneObject> timerNode;
    // Switched off when neither button is active.
    Engine::WeakRef<Engine::SceneObject> buttonLayout;
    // A graphic rather than a button control; Awake makes its scene object clickable through a
    // pointer listener.
    Engine::WeakRef<Engine::UI::Graphic> leftButton;
    Engine::WeakRef<Engine::UI::Graphic> rightButton;
    Engine::WeakRef<Engine::UI::Label> leftBtnText;
    Engine::WeakRef<Engine::UI::Label> rightBtnText;

    UpdateUITipPanel& Show(const std::string& title, const std::string& message);
    UpdateUITipPanel& Hide();
    UpdateUITipPanel& ShowLeftBtn(const std::string& btnStr, Action onClick);
    UpdateUITipPanel& ShowRightBtn(const std::string& btnStr, Action onClick);
    UpdateUITipPanel& HideLeftBtn();
    UpdateUITipPanel& HideRightBtn();
    UpdateUITipPanel& HideTimer();
    // Unix milliseconds (UTC); the countdown shows at once.
    UpdateUITipPanel& SetLeftTime(std::int64_t endTime);

    // Empty when no countdown runs, which includes one that has run out.
    const std::optional<std::int64_t>& EndTime() const noexcept { return _endTime; }

    static void Register();

protected:
    void Awake() override;
    void Update() override;

private:
    void OnClickLeftButton(Engine::SceneObject* sender, Engine::UI::PointerEventData& data);
    void OnClickRightButton(Engine::SceneObject* sender, Engine::UI::PointerEventData& data);
    void RefreshLayout();
    void RefreshTimer();

    // Replaced by ShowLeftBtn and emptied by HideLeftBtn; whatever it captured stays alive in
    // between.
    Action _onClickLeftBtn;
    Action _onClickRightBtn;
    std::optional<std::int64_t> _endTime;
};

}  // namespace Corvel

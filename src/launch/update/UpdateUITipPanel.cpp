/*
 * Fills the update screen's panel and keeps its countdown running. Clicks arrive through listeners
 * attached in Awake, which run whatever action the last ShowLeftBtn or ShowRightBtn stored.
 * Showing or hiding a button ends in RefreshLayout, so the button row is on while at least one
 * button is. An end time switches the per-frame countdown on, and the countdown hides itself once
 * that time has passed.
 */
#include "launch/update/UpdateUITipPanel.h"

#include "framework/base/Clock.h"
#include "framework/utility/Text.h"
#include "launch/update/SceneParts.h"
#include "platform/engine/scene/Field.h"
#include "ui/engine/input/PointerEventListener.h"

namespace Corvel {
namespace {

using SceneParts::SetActive;
using SceneParts::SetText;

Engine::SceneObject* ObjectOf(const Engine::WeakRef<Engine::UI::Graphic>& button) {
    Engine::UI::Graphic* graphic = button.Get();
    return graphic ? &graphic->GetSceneObject() : nullptr;
}

}  // namespace

void UpdateUITipPanel::Awake() {
    // The listener is bound to the panel's own method rather than to an action, so changing a
    // button's action later needs no new listener. A button that does not resolve at this point
    // gets none.
    if (Engine::SceneObject* left = ObjectOf(leftButton)) {
        EngineFramework::PointerEventListener::Get(*left).OnClick().Add(
            Framework::MakeDelegate<&UpdateUITipPanel::OnClickLeftButton>(this));
    }
    if (Engine::SceneObject* right = ObjectOf(rightButton)) {
        EngineFramework::PointerEventListener::Get(*right).OnClick().Add(
            Framework::MakeDelegate<&UpdateUITipPanel::OnClickRightButton>(this));
    }
}

void UpdateUITipPanel::OnClickLeftButton(Engine::SceneObject*, Engine::UI::PointerEventData&) {
    // Empty until ShowLeftBtn and again after HideLeftBtn; calling an empty std::function would
    // throw.
    if (_onClickLeftBtn) _onClickLeftBtn();
}

void UpdateUITipPanel::OnClickRightButton(Engine::SceneObject*, Engine::UI::PointerEventData&) {
    if (_onClickRightBtn) _onClickRightBtn();
}

// Leaves buttons and countdown as they are, so a caller that reuses the panel sets or hides them
// itself.
UpdateUITipPanel& UpdateUITipPanel::Show(const std::string& title, const std::string& message) {
    SetText(titleText, title);
    SetText(messageText, message);
    GetSceneObject().SetActive(true);
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::Hide() {
    HideLeftBtn();
    HideRightBtn();
    HideTimer();
    GetSceneObject().SetActive(false);
    return *this;
}

// Has to run after a button's active flag changes, since it reads the flags back.
void UpdateUITipPanel::RefreshLayout() {
    const Engine::SceneObject* left = ObjectOf(leftButton);
    const Engine::SceneObject* right = ObjectOf(rightButton);
    const bool any = (left && left->ActiveSelf()) || (right && right->ActiveSelf());
    SetActive(buttonLayout.Get(), any);
}

UpdateUITipPanel& UpdateUITipPanel::ShowLeftBtn(const std::string& btnStr, Action onClick) {
    SetActive(ObjectOf(leftButton), true);
    SetText(leftBtnText, btnStr);
    _onClickLeftBtn = std::move(onClick);
    RefreshLayout();
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::ShowRightBtn(const std::string& btnStr, Action onClick) {
    SetActive(ObjectOf(rightButton), true);
    SetText(rightBtnText, btnStr);
    _onClickRightBtn = std::move(onClick);
    RefreshLayout();
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::HideLeftBtn() {
    _onClickLeftBtn = nullptr;
    SetActive(ObjectOf(leftButton), false);
    RefreshLayout();
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::HideRightBtn() {
    _onClickRightBtn = nullptr;
    SetActive(ObjectOf(rightButton), false);
    RefreshLayout();
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::HideTimer() {
    _endTime.reset();
    SetActive(timerNode.Get(), false);
    return *this;
}

UpdateUITipPanel& UpdateUITipPanel::SetLeftTime(std::int64_t endTime) {
    // Set before RefreshTimer, which dereferences it. The node is switched on before that call
    // too: for an end time already past, RefreshTimer hides it again, and the reverse order would
    // leave it showing.
    _endTime = endTime;
    SetActive(timerNode.Get(), true);
    RefreshTimer();
    return *this;
}

void UpdateUITipPanel::Update() {
    if (_endTime) RefreshTimer();
}

void UpdateUITipPanel::RefreshTimer() {
    const std::int64_t left = *_endTime - Framework::Clock::Current().UnixMilliseconds();
    // Exactly 0 left still shows zeros; the countdown ends on the first refresh after that.
    if (left < 0) {
        HideTimer();
        return;
    }
    // With 3725000 ms left, 3725000 / 3600000 gives 1 hour, the remainder 125000 / 60000 gives 2
    // minutes, and 3725000 % 60000 = 5000 gives 5 seconds. Part seconds are cut off.
    const std::int64_t hours = left / 3600000;
    const std::int64_t minutes = left % 3600000 / 60000;
    const std::int64_t seconds = left % 60000 / 1000;
    SetText(timerText, Framework::Utility::Text::Format("{0:00}:{1:00}:{2:00}", hours, minutes, seconds));
}

void UpdateUITipPanel::Register() {
    Framework::RegisterType<UpdateUITipPanel, Engine::Behaviour>("Corvel.UpdateUITipPanel")
        .AddField(Engine::Field<&UpdateUITipPanel::titleText>("titleText"))
        .AddField(Engine::Field<&UpdateUITipPanel::messageText>("messageText"))
        .AddField(Engine::Field<&UpdateUITipPanel::timerText>("timerText"))
        .AddField(Engine::Field<&UpdateUITipPanel::timerNode>("timerNode"))
        .AddField(Engine::Field<&UpdateUITipPanel::buttonLayout>("buttonLayout"))
        .AddField(Engine::Field<&UpdateUITipPanel::leftButton>("leftButton"))
        .AddField(Engine::Field<&UpdateUITipPanel::rightButton>("rightButton"))
        .AddField(Engine::Field<&UpdateUITipPanel::leftBtnText>("leftBtnText"))
        .AddField(Engine::Field<&UpdateUITipPanel::rightBtnText>("rightBtnText"));
}

}  // namespace Corvel

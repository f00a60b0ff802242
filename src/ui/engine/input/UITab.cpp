/*
 * Switches tabs between a selected and an unselected look and keeps the group's current tab. A
 * click reaches UITab::OnTabClicked, which finds its group and calls OnTabSelected; that call
 * swaps the looks of the old and new tabs. Selecting from code goes through Init, which raises the
 * button's click itself so that listeners run as for a real one.
 */
#include "ui/engine/input/UITab.h"

#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void UITab::SetTabGroup(UITabGroup* group) { mTabGroup = group; }

void UITab::Awake() {
    if (Engine::UI::Button* button = Btn()) button->OnClick().Add(Framework::MakeDelegate<&UITab::OnTabClicked>(this));
}

void UITab::OnTabClicked() {
    // The group is looked up at the first click and kept, unless SetTabGroup has already supplied
    // one.
    if (!mTabGroup) mTabGroup = GetSceneObject().GetComponentInParent<UITabGroup>(true);
    if (UITabGroup* group = mTabGroup.Get()) group->OnTabSelected(this);
}

void UITab::AddListener(std::function<void()> action) {
    if (Engine::UI::Button* button = Btn()) button->OnClick().Add(std::move(action));
}

void UITab::SetText(const std::string& text) {
    SetTextSelected(text);
    SetTextUnselected(text);
}

void UITab::SetTextSelected(const std::string& text) {
    if (Engine::UI::Label* label = _lblSelected.Get()) label->SetText(text);
}

void UITab::SetTextUnselected(const std::string& text) {
    if (Engine::UI::Label* label = _lblUnselected.Get()) label->SetText(text);
}

void UITab::RefreshSelected(bool selected) {
    if (Engine::SceneObject* visual = selectedVisual.Get()) visual->SetActive(selected);
    // Deactivates the button's whole object, not just its interaction, so the unselected look
    // disappears with it.
    if (Engine::UI::Button* button = Btn()) button->GetSceneObject().SetActive(!selected);
}

void UITab::Register() {
    Framework::RegisterType<UITab, Engine::UI::UIBehaviour>("EngineFramework.UITab")
        .AddField(Engine::Field<&UITab::selectedVisual>("selectedVisual"))
        .AddField(Engine::Field<&UITab::unselectedVisual>("unselectedVisual"))
        .AddField(Engine::Field<&UITab::_lblSelected>("_lblSelected"))
        .AddField(Engine::Field<&UITab::_lblUnselected>("_lblUnselected"));
}

void UITabGroup::Init(int index) {
    if (index < 0 || index >= static_cast<int>(tabs.size())) return;
    // Every live tab is shown unselected first, because Init(UITab*) changes only the look of the
    // tab it is given.
    for (const auto& tab : tabs) {
        if (UITab* each = tab.Get()) each->RefreshSelected(false);
    }
    UITab* tab = tabs[static_cast<std::size_t>(index)].Get();
    // Handled here because Init(UITab*) returns at once for the current tab, which would leave it
    // looking unselected after the loop.
    if (tab != nullptr && tab == SelectedTab()) {
        tab->RefreshSelected(true);
        return;
    }
    Init(tab);
}

void UITabGroup::Init(UITab* tab) {
    if (tab == nullptr || tab == SelectedTab()) return;
    // Stored before the click is raised: the click comes back through OnTabClicked to
    // OnTabSelected, which then sees the current tab and returns.
    selectedTab = tab;
    tab->RefreshSelected(true);
    if (Engine::UI::Button* button = tab->Btn()) button->OnClick().Invoke();
}

void UITabGroup::OnTabSelected(UITab* tab) {
    if (tab == SelectedTab()) return;
    if (UITab* previous = SelectedTab()) previous->RefreshSelected(false);
    selectedTab = tab;
    // A null tab is accepted and leaves the group with nothing selected.
    if (tab != nullptr) tab->RefreshSelected(true);
}

void UITabGroup::Register() {
    Framework::RegisterType<UITabGroup, Engine::UI::UIBehaviour>("EngineFramework.UITabGroup")
        .AddField(Engine::Field<&UITabGroup::tabs>("tabs"));
}

}  // namespace EngineFramework

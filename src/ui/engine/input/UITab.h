#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/UIBehaviour.h"

#include <functional>
#include <string>

namespace EngineFramework {

class UITabGroup;

// A tab with a selected look and an unselected one; the unselected look is
// its button, so a selected tab cannot be clicked again.
class UITab final : public Engine::UI::UIBehaviour {
public:
    Engine::WeakRef<Engine::SceneObject> selectedVisual;
    Engine::WeakRef<Engine::UI::Button> unselectedVisual;
    Engine::WeakRef<Engine::UI::Label> _lblSelected;
    Engine::WeakRef<Engine::UI::Label> _lblUnselected;

    UITabGroup* TabGroup() const { return mTabGroup.Get(); }
    void SetTabGroup(UITabGroup* group);
    Engine::UI::Button* Btn() const { return unselectedVisual.Get(); }
    void AddListener(std::function<void()> action);
    void SetText(const std::string& text);
    void SetTextSelected(const std::string& text);
    void SetTextUnselected(const std::string& text);
    void RefreshSelected(bool selected);

    static void Register();

protected:
    void Awake() override;

private:
    void OnTabClicked();

    Engine::WeakRef<UITabGroup> mTabGroup;
};

// One selected tab at a time.
class UITabGroup final : public Engine::UI::UIBehaviour {
public:
    std::vector<Engine::WeakRef<UITab>> tabs;

    UITab* SelectedTab() const { return selectedTab.Get(); }
    // Shows every tab unselected and selects tabs[index]; an index outside
    // the list changes nothing. The tab already selected shows selected
    // again and raises no click.
    void Init(int index);
    // Selects the tab and raises its button's click, listeners included;
    // nothing for none or the tab already selected.
    void Init(UITab* tab);
    void OnTabSelected(UITab* tab);

    static void Register();

private:
    Engine::WeakRef<UITab> selectedTab;
};

}  // namespace EngineFramework

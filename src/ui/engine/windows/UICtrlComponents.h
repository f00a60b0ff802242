#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Component.h"
#include "platform/engine/object/EngineObject.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace EngineFramework {

class UICtrlComponents;

// One named control of a template and the components it stands for.
struct UICtrlNode {
    std::string name;
    // None when the node was authored without a target list.
    std::optional<std::vector<Engine::WeakRef<Engine::Component>>> targets =
        std::vector<Engine::WeakRef<Engine::Component>>(1);

    const std::string& ToString() const noexcept { return name; }
};

// Offered to the script modules' binding code; nothing here reads it.
struct UICtrlBindingAttribute {};

// A UI class that fills its control references from a template's list.
class IUICtrlBind {
public:
    virtual ~IUICtrlBind() = default;
    virtual void BindUICtrls(UICtrlComponents* components) = 0;
};

// The named controls of a UI template.
class UICtrlComponents final : public Engine::Behaviour {
public:
    std::vector<UICtrlNode> uiCtrlNodes;

    std::vector<UICtrlNode>& UICtrlNodes() noexcept { return uiCtrlNodes; }
    void SetUICtrlNodes(std::vector<UICtrlNode> nodes) { uiCtrlNodes = std::move(nodes); }

    void Bind(IUICtrlBind* ui) { ui->BindUICtrls(this); }
    // The one live target of the first node of that name. An unknown name
    // answers none silently; a node without exactly one live target says so
    // on the console.
    Engine::Component* GetComponentByName(std::string_view fieldName) const;
    // The first such node's targets themselves; an unknown name says so on
    // the console and answers none.
    const std::vector<Engine::WeakRef<Engine::Component>>* GetComponentsByName(std::string_view fieldName) const;

    template <class T>
    T* GetComponentByName(std::string_view fieldName) const {
        return dynamic_cast<T*>(GetComponentByName(fieldName));
    }

    static void Register();

private:
    const UICtrlNode* Find(std::string_view fieldName) const;
};

}  // namespace EngineFramework

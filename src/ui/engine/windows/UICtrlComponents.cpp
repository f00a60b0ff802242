/*
 * Finds the controls of a UI template by name and converts their list to and from JSON for the
 * type registry. Both lookups go through one linear search, so the first of several nodes with the
 * same name wins. What GetComponentsByName returns points into the list itself, and replacing the
 * list, by hand or by reading JSON, leaves such pointers dangling.
 */
#include "ui/engine/windows/UICtrlComponents.h"

#include "platform/engine/scene/Field.h"
#include "platform/engine/services/Console.h"

namespace EngineFramework {

const UICtrlNode* UICtrlComponents::Find(std::string_view fieldName) const {
    for (const UICtrlNode& node : uiCtrlNodes) {
        if (node.name == fieldName) return &node;
    }
    return nullptr;
}

Engine::Component* UICtrlComponents::GetComponentByName(std::string_view fieldName) const {
    const UICtrlNode* node = Find(fieldName);
    if (node == nullptr) return nullptr;
    // A missing list, an empty one, one with two or more entries and a single dead reference all
    // end in the error below. Nodes with several targets have to be read through
    // GetComponentsByName.
    if (node->targets && node->targets->size() == 1) {
        if (Engine::Component* target = node->targets->front().Get()) return target;
    }
    Engine::Console::LogError("UICtrlNode '" + std::string(fieldName) + "' has no valid targets!");
    return nullptr;
}

const std::vector<Engine::WeakRef<Engine::Component>>* UICtrlComponents::GetComponentsByName(
    std::string_view fieldName) const {
    const UICtrlNode* node = Find(fieldName);
    if (node == nullptr) {
        Engine::Console::LogError("UICtrlNode for '" + std::string(fieldName) + "' not found!");
        return nullptr;
    }
    // None here can also mean that the node exists but has no target list; that case is not
    // logged.
    return node->targets ? &*node->targets : nullptr;
}

void UICtrlComponents::Register() {
    // The nodes are records holding references: read and written by hand.
    Framework::FieldInfo nodes;
    nodes.Name = "uiCtrlNodes";
    nodes.IsReference = true;
    nodes.Get = [](const Framework::Object& o) {
        nlohmann::json list = nlohmann::json::array();
        for (const UICtrlNode& node : static_cast<const UICtrlComponents&>(o).uiCtrlNodes) {
            nlohmann::json entry{{"name", node.name}};
            // A node without a list gets no "targets" key, while an empty list is written as []. A
            // dead target becomes null, so the others keep their positions.
            if (node.targets) {
                entry["targets"] = nlohmann::json::array();
                for (const auto& target : *node.targets) {
                    entry["targets"].push_back(target ? Engine::detail::ReferenceJson(target.InstanceId())
                                                      : nlohmann::json());
                }
            }
            list.push_back(std::move(entry));
        }
        return list;
    };
    nodes.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
        if (!json.is_array()) throw Framework::FormatException("uiCtrlNodes is a list.");
        // Filled apart and moved in at the end, so an entry that throws leaves the old list
        // untouched.
        std::vector<UICtrlNode> read;
        for (const nlohmann::json& entry : json) {
            UICtrlNode node;
            node.name = entry.value("name", std::string());
            if (!entry.contains("targets") || entry["targets"].is_null()) {
                node.targets.reset();
            } else {
                // A new node starts with one empty target. Without this reset, two targets read
                // from JSON would make a list of three.
                node.targets.emplace();
                for (const nlohmann::json& target : entry["targets"]) {
                    node.targets->emplace_back(Engine::detail::ResolveAs<Engine::Component>(target, resolve));
                }
            }
            read.push_back(std::move(node));
        }
        static_cast<UICtrlComponents&>(o).uiCtrlNodes = std::move(read);
    };
    Framework::RegisterType<UICtrlComponents, Engine::Behaviour>("EngineFramework.UICtrlComponents")
        .AddField(std::move(nodes));
}

}  // namespace EngineFramework

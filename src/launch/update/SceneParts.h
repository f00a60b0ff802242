#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/graphics/Graphic.h"

#include <string>

namespace Corvel::SceneParts {

// The screen's optional scene references: each does nothing when it is absent.
inline void SetText(const Engine::WeakRef<Engine::UI::Label>& label, const std::string& text) {
    if (Engine::UI::Label* l = label.Get()) l->SetText(text);
}

inline void SetActive(Engine::SceneObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace Corvel::SceneParts

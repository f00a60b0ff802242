#pragma once

#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/events/PointerRaycaster.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/UILayerTypes.h"

#include <string>

namespace Engine::UI::Testing {

// A 1080 x 2400 screen and helpers to build UI hierarchies on it.
class UILayerFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterUILayerTypes();
        Screen::SetResolution(1080, 2400, true);
    }

    static RectTransform& Rect(const std::string& name, Transform* parent) {
        SceneObject& object = SceneObject::Create(name);
        if (parent != nullptr) object.GetTransform().SetParent(parent, false);
        return object.AddComponent<RectTransform>();
    }

    // A root overlay canvas at scale 1 with a raycaster: its children's
    // rectangles anchored at the lower left are screen rectangles.
    Canvas& OverlayCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject& object = SceneObject::Create(name);
        object.AddComponent<RectTransform>();
        Canvas& canvas = object.AddComponent<Canvas>();
        canvas.SetSortingOrder(sortingOrder);
        object.AddComponent<PointerRaycaster>();
        return canvas;
    }

    // A child at screen rectangle (x, y, w, h) of a full-screen parent.
    template <class G = Image>
    static G& Box(const std::string& name, Transform& parent, float x, float y, float w, float h) {
        RectTransform& rect = Rect(name, &parent);
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 0});
        rect.SetPivot({0, 0});
        rect.SetSizeDelta({w, h});
        rect.SetAnchoredPosition({x, y});
        return rect.GetSceneObject().AddComponent<G>();
    }
    // A full-screen, stretched child (a group or nested canvas holder).
    static RectTransform& Stretch(const std::string& name, Transform& parent) {
        RectTransform& rect = Rect(name, &parent);
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({1, 1});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        return rect;
    }
};

}  // namespace Engine::UI::Testing

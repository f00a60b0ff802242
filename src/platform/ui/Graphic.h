#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Camera.h"
#include "platform/ui/UIBehaviour.h"

#include <string>

namespace Engine::UI {

class Canvas;
class RectTransform;

// Something drawn on a canvas, in hierarchy order; a raycast target can be
// hit by the pointer. One per object.
class Graphic : public UIBehaviour {
public:
    const Engine::Color& Color() const noexcept { return mColor; }
    void SetColor(const Engine::Color& value) noexcept { mColor = value; }
    bool RaycastTarget() const noexcept { return mRaycastTarget; }
    void SetRaycastTarget(bool value) noexcept { mRaycastTarget = value; }

    RectTransform* GetRectTransform() const;
    // The nearest canvas on its object or above.
    Engine::UI::Canvas* GetCanvas() const;

    // Whether the point hits it: active and enabled, a raycast target, the
    // point in its rectangle, and no filter or canvas group on the way up
    // refusing.
    bool Raycast(const Vector2& screenPoint, Engine::Camera* eventCamera) const {
        return Raycast(screenPoint, eventCamera, GetCanvas());
    }
    // The same with its canvas already known.
    bool Raycast(const Vector2& screenPoint, Engine::Camera* eventCamera, const Engine::UI::Canvas* canvas) const;

    static void Register();

protected:
    Graphic() = default;

private:
    bool FiltersAllow(const Vector2& screenPoint, Engine::Camera* eventCamera) const;

    Engine::Color mColor{1, 1, 1, 1};
    bool mRaycastTarget = true;
};

class Image final : public Graphic {
public:
    static void Register();
};

// Text only: nothing measures it.
class Label final : public Graphic {
public:
    const std::string& Text() const noexcept { return mText; }
    void SetText(std::string value) { mText = std::move(value); }
    bool RichText() const noexcept { return mRichText; }
    void SetRichText(bool value) noexcept { mRichText = value; }

    static void Register();

private:
    std::string mText;
    bool mRichText = true;
};

}  // namespace Engine::UI

#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Camera.h"
#include "platform/ui/layout/TextAnchor.h"
#include "platform/ui/UIBehaviour.h"

#include <memory>
#include <string>

namespace Engine::UI {

class VertexHelper;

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

    // The rectangle it draws in, in its own space; no pixel snapping is modelled.
    Engine::Rect GetPixelAdjustedRect() const;

    // Marks the mesh for a rebuild.
    void SetVerticesDirty() noexcept { mVerticesDirty = true; }
    bool VerticesDirty() const noexcept { return mVerticesDirty; }
    // Builds the mesh into `vh`: the graphic's own, then each mesh effect on
    // its object, in order; clears the mark.
    void Rebuild(VertexHelper& vh);

    static void Register();

protected:
    Graphic() = default;

    // The graphic's own mesh; here its rectangle as one quad in its colour.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    bool FiltersAllow(const Vector2& screenPoint, Engine::Camera* eventCamera) const;

    Engine::Color mColor{1, 1, 1, 1};
    bool mRaycastTarget = true;
    bool mVerticesDirty = true;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

// Shows a sprite (or its rectangle alone while it has none).
class Image : public Graphic {
public:
    const std::shared_ptr<Engine::Sprite>& Sprite() const noexcept { return mSprite; }
    void SetSprite(std::shared_ptr<Engine::Sprite> value);
    // The sprite drawn now.
    const std::shared_ptr<Engine::Sprite>& ActiveSprite() const noexcept { return mSprite; }
    // The rectangle sized to the sprite's pixels; nothing without a sprite.
    void SetNativeSize();

    ImageType GetImageType() const noexcept { return mType; }
    void SetImageType(ImageType value) noexcept { mType = value; SetVerticesDirty(); }
    bool PreserveAspect() const noexcept { return mPreserveAspect; }
    void SetPreserveAspect(bool value) noexcept { mPreserveAspect = value; SetVerticesDirty(); }
    bool UseSpriteMesh() const noexcept { return mUseSpriteMesh; }
    void SetUseSpriteMesh(bool value) noexcept { mUseSpriteMesh = value; SetVerticesDirty(); }
    const std::shared_ptr<Engine::Material>& Material() const noexcept { return mMaterial; }
    void SetMaterial(std::shared_ptr<Engine::Material> value) { mMaterial = std::move(value); }

    static void Register();

private:
    std::shared_ptr<Engine::Sprite> mSprite;
    ImageType mType = ImageType::Simple;
    bool mPreserveAspect = false;
    bool mUseSpriteMesh = false;
    std::shared_ptr<Engine::Material> mMaterial;
};

// Draws a texture's UV rectangle through an optional material.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Engine::Texture2D>& Texture() const noexcept { return mTexture; }
    void SetTexture(std::shared_ptr<Engine::Texture2D> value) {
        mTexture = std::move(value);
        mRenderTexture.reset();
    }
    // A render texture shown instead of a Texture2D.
    const std::shared_ptr<Engine::RenderTexture>& RenderTexture() const noexcept { return mRenderTexture; }
    void SetRenderTexture(std::shared_ptr<Engine::RenderTexture> value) {
        mRenderTexture = std::move(value);
        mTexture.reset();
    }
    // Whichever it shows.
    std::shared_ptr<const Engine::Texture> MainTexture() const {
        if (mRenderTexture) return mRenderTexture;
        return mTexture;
    }
    const Engine::Rect& UVRect() const noexcept { return mUVRect; }
    void SetUVRect(const Engine::Rect& value) noexcept { mUVRect = value; }
    const std::shared_ptr<Engine::Material>& Material() const noexcept { return mMaterial; }
    void SetMaterial(std::shared_ptr<Engine::Material> value) { mMaterial = std::move(value); }
    // The rectangle sized to the texture's pixels times the UV rectangle.
    void SetNativeSize();

    static void Register();

private:
    std::shared_ptr<Engine::Texture2D> mTexture;
    std::shared_ptr<Engine::RenderTexture> mRenderTexture;
    std::shared_ptr<Engine::Material> mMaterial;
    Engine::Rect mUVRect{0, 0, 1, 1};
};

// Text only: nothing measures it. One component serves both kinds of label:
// the rich-text kind reads markup in its text, the plain kind shows it as is.
class Label final : public Graphic {
public:
    const std::string& Text() const noexcept { return mText; }
    void SetText(std::string value) { mText = std::move(value); }
    bool RichText() const noexcept { return mRichText; }
    void SetRichText(bool value) noexcept { mRichText = value; }
    TextAnchor Alignment() const noexcept { return mAlignment; }
    void SetAlignment(TextAnchor value) noexcept { mAlignment = value; }

    static void Register();

private:
    std::string mText;
    bool mRichText = true;
    TextAnchor mAlignment = TextAnchor::UpperLeft;
};

}  // namespace Engine::UI

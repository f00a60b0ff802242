/*
 * Implements hit testing, mesh building and native sizing for what a canvas draws. A hit test goes
 * from the graphic's own state to its rectangle and then up the hierarchy through the filters. A
 * rebuild fills the helper with the graphic's mesh and passes that same helper through the mesh
 * effects. Changes that affect the mesh set a dirty mark, which the rebuild clears.
 */
#include "platform/ui/graphics/Graphic.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/graphics/MeshEffect.h"
#include "platform/ui/events/RaycastFilter.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/graphics/VertexHelper.h"

namespace Engine::UI {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return Canvas::NearestOf(GetSceneObject()); }

// The canvas converts the point for the rectangle test, while filters get the original screen
// point. The camera is not used here, only handed on to them.
bool Graphic::Raycast(const Vector2& screenPoint, Engine::Camera* eventCamera, const Canvas* canvas) const {
    if (!mRaycastTarget || !IsActiveAndEnabled()) return false;
    const RectTransform* rect = GetRectTransform();
    if (rect == nullptr || canvas == nullptr) return false;
    if (!rect->ContainsWorldPoint(canvas->ScreenToWorld(screenPoint))) return false;
    return FiltersAllow(screenPoint, eventCamera);
}

// Starts at the graphic's own object, so a filter there is asked first; the first refusal ends the
// walk.
bool Graphic::FiltersAllow(const Vector2& screenPoint, Engine::Camera* eventCamera) const {
    bool ignoreParentGroups = false;
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        const SceneObject& object = t->GetSceneObject();
        bool stopHere = false;
        for (Component* component : object.GetComponents<Component>()) {
            // Only noted here, so the remaining components on the canvas's object are still asked
            // before the walk ends.
            if (auto* canvas = dynamic_cast<Canvas*>(component); canvas && canvas->OverrideSorting()) stopHere = true;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component);
            if (filter == nullptr) continue;
            // A disabled filter has no say, and a disabled group cannot cut off the groups above
            // it either.
            if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour && !behaviour->Enabled()) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(component)) {
                // The group that sets the flag is still asked itself; only groups met after it are
                // skipped. Filters of other kinds further up keep their vote.
                if (ignoreParentGroups) continue;
                if (group->IgnoreParentGroups()) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        if (stopHere) break;
    }
    return true;
}

Engine::Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rect = GetRectTransform();
    return rect ? rect->Rect() : Engine::Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    // Clearing before the null check leaves an empty mesh, not a stale one, when there is no
    // rectangle.
    vh.Clear();
    const RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return;
    const Engine::Rect r = rect->Rect();
    // Corners run round the rectangle: for one at (0, 0) sized 100 by 50 they are (0, 0), (0, 50),
    // (100, 50), (100, 0). The two triangles share the diagonal from vertex 0 to vertex 2.
    vh.AddVert({r.x, r.y, 0}, mColor, {0, 0});
    vh.AddVert({r.x, r.YMax(), 0}, mColor, {0, 1});
    vh.AddVert({r.XMax(), r.YMax(), 0}, mColor, {1, 1});
    vh.AddVert({r.XMax(), r.y, 0}, mColor, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::Rebuild(VertexHelper& vh) {
    OnPopulateMesh(vh);
    // Each effect sees the result of those before it. Disabled ones are called too, so an effect
    // must check its own state.
    for (BaseMeshEffect* effect : GetSceneObject().GetComponents<BaseMeshEffect>()) effect->ModifyMesh(vh);
    mVerticesDirty = false;
}

void Graphic::Register() {
    Framework::RegisterType<Graphic, UIBehaviour>("Engine.UI.Graphic")
        .AddField(Field<&Graphic::mColor>("color"))
        .AddField(Field<&Graphic::mRaycastTarget>("raycastTarget"));
}

void Image::SetSprite(std::shared_ptr<Engine::Sprite> value) {
    // Setting the same sprite again costs no rebuild.
    if (mSprite == value) return;
    mSprite = std::move(value);
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr || !mSprite) return;
    rect->SetSizeDelta({mSprite->NativeWidth(), mSprite->NativeHeight()});
}

void Image::Register() {
    Framework::RegisterType<Image, Graphic>("Engine.UI.Image")
        .AddField(Field<&Image::mType>("type"))
        .AddField(Field<&Image::mPreserveAspect>("preserveAspect"))
        .AddField(Field<&Image::mUseSpriteMesh>("useSpriteMesh"));
}

void RawImage::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr || !mTexture) return;
    // A 256 by 128 texture with a UV rectangle 0.5 wide and 1 high gives a size of 128 by 128.
    rect->SetSizeDelta({static_cast<float>(mTexture->Width()) * mUVRect.width,
                        static_cast<float>(mTexture->Height()) * mUVRect.height});
}

void RawImage::Register() { Framework::RegisterType<RawImage, Graphic>("Engine.UI.RawImage"); }

void Label::Register() {
    Framework::RegisterType<Label, Graphic>("Engine.UI.Label")
        .AddField(Field<&Label::mText>("text"))
        .AddField(Field<&Label::mRichText>("richText"))
        .AddField(Field<&Label::mAlignment>("alignment"));
}

}  // namespace Engine::UI

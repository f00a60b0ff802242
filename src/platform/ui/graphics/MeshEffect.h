#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/graphics/VertexHelper.h"

#include <vector>

namespace Engine::UI {

class Graphic;

// Changes the mesh of the graphic on its object after the graphic built it.
class BaseMeshEffect : public UIBehaviour {
public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    Graphic* GetGraphic() const;

protected:
    void OnEnable() override { MarkGraphic(); }
    void OnDisable() override { MarkGraphic(); }
    // Asks the graphic for a rebuild.
    void MarkGraphic() const;
};

// Draws a copy of the mesh shifted by the effect distance, in the effect
// colour, under the mesh.
class Shadow : public BaseMeshEffect {
public:
    const Engine::Color& EffectColor() const noexcept { return mEffectColor; }
    void SetEffectColor(const Engine::Color& value) {
        mEffectColor = value;
        MarkGraphic();
    }
    const Vector2& EffectDistance() const noexcept { return mEffectDistance; }
    void SetEffectDistance(const Vector2& value) {
        mEffectDistance = value;
        MarkGraphic();
    }
    bool UseGraphicAlpha() const noexcept { return mUseGraphicAlpha; }
    void SetUseGraphicAlpha(bool value) {
        mUseGraphicAlpha = value;
        MarkGraphic();
    }

    void ModifyMesh(VertexHelper& vh) override;

    static void Register();

protected:
    // Over [start, end): appends an unchanged copy of each vertex, then moves
    // the vertex itself by (x, y) in `color` (its alpha times the vertex's
    // own with UseGraphicAlpha), so the appended ones draw on top.
    void ApplyShadow(std::vector<UIVertex>& vertices, const Engine::Color& color, int start, int end, float x,
                     float y) const;

private:
    Engine::Color mEffectColor{0, 0, 0, 0.5f};
    Vector2 mEffectDistance{1, -1};
    bool mUseGraphicAlpha = true;
};

}  // namespace Engine::UI

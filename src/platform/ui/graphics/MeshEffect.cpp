/*
 * Lets components alter a graphic's finished mesh, and implements the drop shadow among them. The
 * shadow unpacks the mesh into a vertex stream, doubles it and writes it back.
 */
#include "platform/ui/graphics/MeshEffect.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/UIJson.h"

namespace Engine::UI {

Graphic* BaseMeshEffect::GetGraphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::MarkGraphic() const {
    if (Graphic* graphic = GetGraphic()) graphic->SetVerticesDirty();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& vertices, const Engine::Color& color, int start, int end, float x,
                         float y) const {
    // The end is fixed beforehand, so appended vertices are not visited. A quad's 6 vertices
    // become 12: 0 to 5 the shadow, 6 to 11 the original.
    for (int i = start; i < end; ++i) {
        // Copied by value because the append may reallocate the vector.
        UIVertex vertex = vertices[i];
        vertices.push_back(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        Engine::Color shifted = color;
        // A shadow alpha of 0.5 over a vertex alpha of 0.8 gives 0.4, so the shadow fades with its
        // graphic.
        if (mUseGraphicAlpha) shifted.a *= vertices[i].color.a;
        vertex.color = shifted;
        vertices[i] = vertex;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ApplyShadow(stream, mEffectColor, 0, static_cast<int>(stream.size()), mEffectDistance.x, mEffectDistance.y);
    // The stream already holds the original mesh, so keeping the old one would draw it twice.
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
}

void Shadow::Register() {
    Framework::RegisterType<BaseMeshEffect, UIBehaviour>("Engine.UI.BaseMeshEffect");
    Framework::RegisterType<Shadow, BaseMeshEffect>("Engine.UI.Shadow")
        .AddField(Field<&Shadow::mEffectColor>("effectColor"))
        .AddField(Field<&Shadow::mEffectDistance>("effectDistance"))
        .AddField(Field<&Shadow::mUseGraphicAlpha>("useGraphicAlpha"));
}

}  // namespace Engine::UI

/*
 * Records blits and instanced draws in two logs, each held in a function-local static that lasts
 * for the whole program. Both Blit overloads pass through Record, which also notes the write on
 * the target, while DrawMeshInstanced fills its entry itself. Readers get views of the live logs,
 * so they should be done with them before the next recording or clear.
 */
#include "platform/render/Graphics.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace Engine::Rendering {
namespace {

std::vector<GraphicsBlit>& Log() {
    static std::vector<GraphicsBlit> log;
    return log;
}

void Record(const void* source, std::string sourceName, const std::shared_ptr<RenderTexture>& target,
            const Material* material, int pass) {
    GraphicsBlit blit;
    // The pointers do not keep their objects alive; the names are copied beside them so an entry
    // stays readable after its textures are gone.
    blit.source = source;
    blit.sourceName = std::move(sourceName);
    blit.target = target.get();
    blit.targetName = target ? target->Name() : "";
    blit.material = material;
    blit.pass = pass;
    if (material) blit.boundTextures = material->BoundRenderTextures();
    if (target) target->NoteWrite(Time::FrameCount());
    Log().push_back(std::move(blit));
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<const Texture2D>& source, const std::shared_ptr<RenderTexture>& target,
                    const Material* material, int pass) {
    Record(source.get(), source ? source->Name() : "", target, material, pass);
}

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& target,
                    const Material* material, int pass) {
    Record(source.get(), source ? source->Name() : "", target, material, pass);
}

const std::vector<GraphicsBlit>& Graphics::BlitLog() { return Log(); }
void Graphics::ClearBlitLog() { Log().clear(); }

namespace {

struct DrawLogStore {
    std::vector<InstancedDraw> entries;
    // Entries below this index are live; those from it on were cleared and wait to be refilled.
    std::size_t used = 0;
};

DrawLogStore& Draws() {
    static DrawLogStore store;
    return store;
}

}  // namespace

void Graphics::DrawMeshInstanced(const Mesh& mesh, int subMeshIndex, const Material& material,
                                 std::span<const Matrix4x4> matrices, int count,
                                 const MaterialPropertyBlock& properties, int castShadows, bool receiveShadows,
                                 int layer) {
    // Clamped before the cast, which would turn -1 into a huge size. With 5 matrices, a count of 8
    // records 5, a count of 3 records 3, and a negative count logs an entry with none.
    if (count < 0) count = 0;
    const std::size_t n = std::min(matrices.size(), static_cast<std::size_t>(count));
    DrawLogStore& store = Draws();
    if (store.used == store.entries.size()) store.entries.emplace_back();
    InstancedDraw& draw = store.entries[store.used++];
    // Every field is assigned, because a reused entry still holds the values of an earlier draw.
    draw.mesh = &mesh;
    draw.subMeshIndex = subMeshIndex;
    draw.material = &material;
    draw.matrices.assign(matrices.begin(), matrices.begin() + static_cast<std::ptrdiff_t>(n));
    draw.count = static_cast<int>(n);
    draw.properties = properties;
    draw.castShadows = castShadows;
    draw.receiveShadows = receiveShadows;
    draw.layer = layer;
}

std::span<const InstancedDraw> Graphics::DrawLog() { return {Draws().entries.data(), Draws().used}; }
void Graphics::ClearDrawLog() { Draws().used = 0; }

}  // namespace Engine::Rendering

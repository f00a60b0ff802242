/*
 * Draws the visible skinned renderers with GPU instancing, grouped by their shared render data.
 * Process walks the chunks and links each visible renderer into a list for its shared-component
 * index; Render cuts each list into batches of at most kMaxInstances; Flush fills the per-instance
 * arrays in parallel, then issues a draw per usable sub-mesh. The arrays and the property block
 * are members reused by every batch, so batches must run one after another.
 */
#include "render/gpuskin/ecs/SkinningAnimationRenderingSystem.h"

#include "platform/engine/services/Console.h"
#include "platform/entities/Jobs.h"
#include "platform/render/Graphics.h"
#include "render/gpuskin/Defines.h"
#include "render/gpuskin/ecs/SkinningAnimationEvaluatorUtility.h"

#include <algorithm>
#include <span>

namespace Framework::GPUSkinning::ECS {

using Rendering::Defines;

// Reads and writes slot i alone, which is what lets ranges of slots run on different threads
// without locks.
void SkinningAnimationRenderingSystem::UpdatePlayingDataJob::Execute(std::size_t i) const {
    Matrices[i] = LocalToWorlds[i]->Value;
    SkinningAnimationEvaluatorUtility::UpdatePlayingData(*Renderers[i], LastClipFrameData[i], CurrClipFrameData[i],
                                                         CrossFadeData[i], DissolveParam[i]);
}

void SkinningAnimationRenderingSystem::OnUpdate(World& world) {
    // The evaluation and culling jobs are joined before their systems return.
    _query.Refresh(world);
    Process(world, _query);
}

void SkinningAnimationRenderingSystem::Process(World& world, RenderQuery& query) {
    // Refreshed here too, so a caller may pass a query that it has not refreshed itself.
    query.Refresh(world);
    // Heads and nodes come from the frame's scratch memory and go back on
    // every way out, errors included.
    Engine::Entities::ScratchAllocator::Scope scratch(world.FrameAllocator());
    const std::size_t n = world.SharedComponentCount<SkinningAnimationRenderData>();
    SkinningAnimationBucket* heads = scratch.Allocate<SkinningAnimationBucket>(n);
    for (std::size_t c = 0; c < query.ChunkCount(); ++c) {
        const std::size_t s = query.ChunkSharedIndex(c);
        const auto& data = world.GetSharedComponentValue<SkinningAnimationRenderData>(s);
        // Nothing could be drawn without a mesh or a material list, so the whole chunk is passed
        // over before any node is allocated.
        if (data.Materials() == nullptr || !data.Mesh) continue;
        const auto chunk = query.GetChunk(c);
        for (std::size_t i = 0; i < chunk.Count(); ++i) {
            const auto& renderer = chunk.Get<SkinningAnimationRenderer>(i);
            if (!renderer.visible) continue;
            SkinningAnimationBucket* node = scratch.Allocate<SkinningAnimationBucket>(1);
            *node = {&renderer, &chunk.Get<LocalToWorld>(i), heads[s].Next};
            // Pushing at the front needs no tail pointer but reverses the order: renderers met as
            // A, B, C are drawn as C, B, A. The nodes hold pointers into chunk memory, so entities
            // must not be moved or removed until the draws below are done.
            heads[s].Next = node;
        }
    }
    for (std::size_t s = 0; s < n; ++s) {
        if (heads[s].Next == nullptr) continue;
        Render(world, world.GetSharedComponentValue<SkinningAnimationRenderData>(s), heads[s].Next);
    }
}

void SkinningAnimationRenderingSystem::Render(World& world, const SkinningAnimationRenderData& renderData,
                                              const SkinningAnimationBucket* node) {
    const MaterialList* materials = renderData.Materials();
    if (materials == nullptr || !renderData.Mesh) return;
    // Material j pairs with sub-mesh j, and the surplus of either is ignored: 3 materials on a
    // mesh with 2 sub-meshes give 2 draws.
    const int subMeshes = std::min(static_cast<int>(materials->size()), renderData.MeshSubMeshCount());
    std::size_t m = 0;
    for (; node != nullptr; node = node->Next) {
        _renderers[m] = node->Renderer;
        _localToWorlds[m] = node->LocalToWorld;
        // Flushing as soon as the arrays are full keeps m a valid slot for the next node. With
        // kMaxInstances + 1 nodes, one full batch goes out here and the last instance in the flush
        // after the loop.
        if (++m == kMaxInstances) {
            Flush(world, renderData, m, subMeshes);
            m = 0;
        }
    }
    if (m > 0) Flush(world, renderData, m, subMeshes);
}

void SkinningAnimationRenderingSystem::Flush(World& world, const SkinningAnimationRenderData& renderData,
                                             std::size_t count, int subMeshes) {
    const UpdatePlayingDataJob job{_renderers.data(),         _localToWorlds.data(),     _matrices.data(),
                                   _lastClipFrameData.data(), _currClipFrameData.data(), _crossFadeData.data(),
                                   _dissolveParam.data()};
    // The slots must all be filled before the uploads below read them, and before the next batch
    // overwrites the renderer pointers.
    Engine::Entities::Jobs::ParallelFor(world, count, 128, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) job.Execute(i);
    });

    auto& block = _materialPropertyBlock;
    block.SetTexture(Defines::ShaderPropIDTransformTexture, renderData.Texture);
    block.SetVector(Defines::ShaderPropIDTransformTextureParams, renderData.TextureParam);
    // Slots past `count` keep earlier batches' values: uploaded, never drawn.
    block.SetVectorArray(Defines::ShaderPropIDLastClipFrameData, _lastClipFrameData);
    block.SetVectorArray(Defines::ShaderPropIDCurrClipFrameData, _currClipFrameData);
    block.SetVectorArray(Defines::ShaderPropIDCrossFadeData, _crossFadeData);
    block.SetFloatArray(Defines::ShaderPropIDDissove, _dissolveParam);

    const MaterialList& materials = *renderData.Materials();
    const ColorList* colors = renderData.MaterialBaseColors();
    for (int j = 0; j < subMeshes; ++j) {
        const Engine::Material* material = materials[static_cast<std::size_t>(j)].get();
        // Skips just this sub-mesh; the others still draw.
        if (material == nullptr || !material->EnableInstancing()) continue;
        Engine::Color32 color{255, 255, 255, 255};
        // A missing or short colour list leaves the colour white. The flag limits the warning to
        // one, as this path may be taken for every batch in every frame.
        if (colors != nullptr && static_cast<std::size_t>(j) < colors->size()) {
            color = (*colors)[static_cast<std::size_t>(j)];
        } else if (!_warnedMissingBaseColor) {
            _warnedMissingBaseColor = true;
            Engine::Console::LogWarning("GPU skinning render data has fewer base colours than materials; using white");
        }
        // The base colour is the one block value that differs between sub-meshes, so it is set
        // again before each draw. Bytes map to 0 to 1: 255 becomes 1 and 51 becomes 0.2.
        block.SetVector(Defines::ShaderPropIDTransformBaseColor,
                        {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f});
        Engine::Rendering::Graphics::DrawMeshInstanced(*renderData.Mesh, j, *material,
                                                       std::span<const Engine::Matrix4x4>(_matrices), count, block,
                                                       renderData.CastShadows, renderData.ReceiveShadows,
                                                       renderData.Layer);
    }
}

}  // namespace Framework::GPUSkinning::ECS

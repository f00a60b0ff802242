/*
 * Carries out and records what one camera's rendering asks for. Buffers go through
 * ExecuteCommandBuffer, which applies a command and then appends it to the camera's record; draws
 * and camera calls append their own command at once, so the record keeps call order only if a
 * caller executes its pending buffer before it draws. Temporaries live in a map by property id
 * between their take and release commands. At the end of the camera ReleaseLeftTemporaries reports
 * and returns the rest.
 */
#include "platform/render/ScriptableRenderContext.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/render/RenderSettings.h"

#include <fmt/format.h>

#include <algorithm>

namespace Engine::Rendering {
namespace {

// Layer 3 is tested as bit 8 of the mask. After the layer and sorting layer tests, one and the
// same material must have a queue in range and a shader with one of the tags; two materials that
// each meet half of this do not count.
bool Selects(const Renderer& renderer, const DrawingSettings& drawing, const FilteringSettings& filtering) {
    if ((filtering.layerMask & (1 << renderer.Layer())) == 0) return false;
    if (!filtering.sortingLayerRange.Contains(renderer.SortingLayerValue())) return false;
    for (const auto& material : renderer.SharedMaterials()) {
        if (!material || !filtering.renderQueueRange.Contains(material->RenderQueue())) continue;
        std::shared_ptr<const Shader> shader = material->Shader();
        if (!shader) shader = Shader::Find(material->ShaderName());
        for (const ShaderTagId& tag : drawing.shaderTags) {
            // A material whose shader cannot be found still matches "SRPDefaultUnlit", and no
            // other tag.
            const bool match = shader ? shader->HasPassTag(tag.name) : tag.name == "SRPDefaultUnlit";
            if (match) return true;
        }
    }
    return false;
}

// A function-local static is built on first use, so an observer can be set even during start-up of
// other globals.
std::function<void(const DrawRecord&)>& DrawObserver() {
    static std::function<void(const DrawRecord&)> observer;
    return observer;
}

// Queues of 2450 and 2000 give 2000. Null materials are skipped; a renderer with none left gets
// the starting 5000 and sorts behind the lower queues.
int LowestQueue(const Renderer& renderer) {
    int queue = 5000;
    for (const auto& material : renderer.SharedMaterials()) {
        if (material) queue = std::min(queue, material->RenderQueue());
    }
    return queue;
}

}  // namespace

// After ReleaseLeftTemporaries the map is empty, so no texture goes back twice.
ScriptableRenderContext::~ScriptableRenderContext() {
    // Whatever a failed camera left behind goes back to the pool unreported.
    for (auto& [id, texture] : mTemporaries) RenderTexture::ReleaseTemporary(texture);
}

// The buffer is not cleared here: a caller that reuses it must clear it, or the same commands run
// and are recorded again. A command that throws while being applied is not recorded.
void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    for (const Command& command : buffer.Commands()) {
        Apply(command);
        mRecord.commands.push_back(command);
    }
}

void ScriptableRenderContext::Apply(const Command& c) {
    switch (c.type) {
        case CommandType::GetTemporaryRT: {
            // A second request for a held id returns the old texture first. The entry must also be
            // erased, because emplace would leave an existing one in place.
            if (auto it = mTemporaries.find(c.nameId); it != mTemporaries.end()) {
                RenderTexture::ReleaseTemporary(it->second);
                mTemporaries.erase(it);
            }
            auto texture = RenderTexture::GetTemporary(c.descriptor, c.filter);
            texture->SetName(ShaderProperty::NameOf(c.nameId));
            mTemporaries.emplace(c.nameId, std::move(texture));
            break;
        }
        case CommandType::ReleaseTemporaryRT:
            // Releasing an id that is not held does nothing, so clean-up may release a temporary
            // that was never taken.
            if (auto it = mTemporaries.find(c.nameId); it != mTemporaries.end()) {
                RenderTexture::ReleaseTemporary(it->second);
                mTemporaries.erase(it);
            }
            break;
        case CommandType::Blit: NoteWrite(c.target); break;
        case CommandType::SetGlobalFloat: ShaderGlobals::SetFloat(c.nameId, c.value); break;
        case CommandType::SetGlobalVector: ShaderGlobals::SetVector(c.nameId, c.vector); break;
        case CommandType::SetGlobalColor: ShaderGlobals::SetColor(c.nameId, c.color); break;
        case CommandType::SetGlobalTexture: ShaderGlobals::SetTexture(c.nameId, c.texture); break;
        case CommandType::SetGlobalMatrix: ShaderGlobals::SetMatrix(c.nameId, c.view); break;
        case CommandType::EnableShaderKeyword: ShaderGlobals::EnableKeyword(c.name); break;
        case CommandType::DisableShaderKeyword: ShaderGlobals::DisableKeyword(c.name); break;
        // Other commands, such as viewport, clear and render target changes, have no effect here
        // beyond being recorded.
        default: break;
    }
}

// Stamps the written texture with the current frame. The camera target, an empty target and a
// temporary that is not held have no texture to stamp and are skipped.
void ScriptableRenderContext::NoteWrite(const RenderTargetIdentifier& target) {
    std::shared_ptr<RenderTexture> texture;
    if (target.kind == RenderTargetIdentifier::Kind::Texture) texture = target.texture;
    if (target.kind == RenderTargetIdentifier::Kind::Temporary) texture = Temporary(target.nameId);
    if (texture) texture->NoteWrite(Time::FrameCount());
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& culling, const DrawingSettings& drawing,
                                            const FilteringSettings& filtering, const RenderStateBlock* stateBlock) {
    // The settings are copied into the record, but the override material and shader are kept as
    // raw pointers, which do not keep them alive.
    auto record = std::make_shared<DrawRecord>();
    for (const ShaderTagId& tag : drawing.shaderTags) record->shaderTags.push_back(tag.name);
    record->sorting = drawing.sorting;
    record->renderQueueRange = filtering.renderQueueRange;
    record->layerMask = filtering.layerMask;
    record->sortingLayerRange = filtering.sortingLayerRange;
    record->overrideMaterial = drawing.overrideMaterial.get();
    record->overrideMaterialPassIndex = drawing.overrideMaterialPassIndex;
    record->overrideShader = drawing.overrideShader.get();
    record->overrideShaderPassIndex = drawing.overrideShaderPassIndex;
    record->perObjectData = drawing.perObjectData;
    if (stateBlock) record->stateBlock = *stateBlock;
    record->enableDynamicBatching = drawing.enableDynamicBatching;
    record->enableInstancing = drawing.enableInstancing;
    std::vector<const Renderer*> drawn;
    for (const auto& ref : culling.visibleRenderers) {
        // A culling entry can be null by the time of the draw, so it is resolved and checked here.
        const Renderer* renderer = ref.Get();
        if (renderer && Selects(*renderer, drawing, filtering)) drawn.push_back(renderer);
    }
    // The order is by lowest queue over all of a renderer's materials, even those outside the
    // filter's range. Ties keep the culling order; the requested sorting criteria are only noted
    // in the record.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const Renderer* a, const Renderer* b) { return LowestQueue(*a) < LowestQueue(*b); });
    for (const Renderer* renderer : drawn) record->drawn.push_back(renderer->Name());
    // Called even when no renderer was selected. If it throws, the command below is never
    // appended.
    if (const auto& observer = DrawObserver()) observer(*record);
    Command command;
    command.type = CommandType::DrawRenderers;
    command.draw = std::move(record);
    mRecord.commands.push_back(std::move(command));
}

void ScriptableRenderContext::SetDrawObserver(std::function<void(const DrawRecord&)> observer) {
    DrawObserver() = std::move(observer);
}

// Lists every visible shadow caster for each slice alike; the slice number is only stored with the
// command. Filters and the draw observer play no part.
void ScriptableRenderContext::DrawShadows(const CullingResults& culling, int slice) {
    auto record = std::make_shared<DrawRecord>();
    for (const auto& ref : culling.visibleRenderers) {
        if (const Renderer* renderer = ref.Get(); renderer && renderer->ShadowCasting())
            record->drawn.push_back(renderer->Name());
    }
    Command command;
    command.type = CommandType::DrawShadows;
    command.shadowSlice = slice;
    command.draw = std::move(record);
    mRecord.commands.push_back(std::move(command));
}

void ScriptableRenderContext::SetupCameraProperties(Camera& camera, bool stereoSetup) {
    Command command;
    command.type = CommandType::SetupCameraProperties;
    command.name = camera.Name();
    command.view = camera.WorldToCameraMatrix();
    command.projection = camera.ProjectionMatrix();
    command.target = RenderTargetIdentifier(camera.TargetTexture());
    // The command's number field carries the stereo flag here, and the culling inversion in
    // RenderSingleCamera.
    command.value = stereoSetup ? 1.0f : 0.0f;
    mRecord.commands.push_back(std::move(command));
}

void ScriptableRenderContext::StartMultiEye(Camera& camera) {
    Command command;
    command.type = CommandType::StartMultiEye;
    command.name = camera.Name();
    mRecord.commands.push_back(std::move(command));
}

void ScriptableRenderContext::StopMultiEye(Camera& camera) {
    Command command;
    command.type = CommandType::StopMultiEye;
    command.name = camera.Name();
    mRecord.commands.push_back(std::move(command));
}

// Near 0.3, far 1000 and aspect 1.5 pass; equal near and far planes do not.
bool ScriptableRenderContext::TryGetCullingParameters(const Camera& camera) {
    return camera.NearClipPlane() < camera.FarClipPlane() && camera.Aspect() > 0;
}

// Visibility here means enabled and on a layer in the camera's mask; the frustum is not tested.
CullingResults ScriptableRenderContext::Cull(const Camera& camera) {
    CullingResults results;
    for (Renderer* renderer : FindComponents<Renderer>()) {
        if (renderer->Enabled() && (camera.CullingMask() & (1 << renderer->Layer())) != 0)
            results.visibleRenderers.emplace_back(renderer);
    }
    return results;
}

void ScriptableRenderContext::RenderSingleCamera(Camera& camera) {
    Command command;
    command.type = CommandType::RenderCamera;
    command.name = camera.Name();
    command.view = camera.WorldToCameraMatrix();
    command.projection = camera.ProjectionMatrix();
    command.target = RenderTargetIdentifier(camera.TargetTexture());
    command.value = GL::InvertCulling() ? 1.0f : 0.0f;
    // Must come before the command is moved into the record, since it reads the command's target.
    NoteWrite(command.target);
    mRecord.commands.push_back(std::move(command));
}

// Commands take effect as they are executed, so there is nothing to flush and only the count
// changes.
void ScriptableRenderContext::Submit() { ++mSubmits; }

std::shared_ptr<RenderTexture> ScriptableRenderContext::Temporary(int nameId) const {
    auto it = mTemporaries.find(nameId);
    return it == mTemporaries.end() ? nullptr : it->second;
}

// Reports in order of property id, as the map is sorted by it. The clear at the end keeps the
// destructor from returning the same textures again.
void ScriptableRenderContext::ReleaseLeftTemporaries() {
    for (auto& [id, texture] : mTemporaries) {
        const std::string name = ShaderProperty::NameOf(id);
        Console::LogWarning(fmt::format("The temporary render texture '{}' was not released by the end of camera '{}'.",
                                        name, mRecord.camera));
        mRecord.unreleasedTemporaries.push_back(name);
        RenderTexture::ReleaseTemporary(texture);
    }
    mTemporaries.clear();
}

}  // namespace Engine::Rendering

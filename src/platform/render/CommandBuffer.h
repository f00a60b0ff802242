#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/render/Drawing.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderGlobals.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Rendering {

enum class CommandType {
    SetViewProjectionMatrices,
    SetViewport,
    EnableScissorRect,
    DisableScissorRect,
    SetGlobalDepthBias,
    SetRenderTarget,
    ClearRenderTarget,
    Blit,
    GetTemporaryRT,
    ReleaseTemporaryRT,
    SetGlobalFloat,
    SetGlobalVector,
    SetGlobalColor,
    SetGlobalTexture,
    SetGlobalMatrix,
    EnableShaderKeyword,
    DisableShaderKeyword,
    BeginSample,
    EndSample,
    DrawRenderers,
    DrawShadows,
    // Stereo rendering brackets.
    StartMultiEye,
    StopMultiEye,
    // Recorded by the render context itself.
    SetupCameraProperties,
    RenderCamera,
};

enum ClearFlag : int { ClearNone = 0, ClearColor = 1, ClearDepth = 2, ClearStencil = 4 };

// What a blit does with the target's previous contents and its result.
enum class RenderBufferLoadAction { Load, Clear, DontCare };
enum class RenderBufferStoreAction { Store, Resolve, StoreAndResolve, DontCare };

// One recorded call; only the members of its kind are set.
struct Command {
    CommandType type;
    std::string name;  // sample name, keyword
    int nameId = 0;    // property or temporary id
    RenderTargetIdentifier source;
    RenderTargetIdentifier target;
    // A render target's depth attachment, when set apart from its colour.
    std::optional<RenderTargetIdentifier> depthTarget;
    RenderBufferLoadAction loadAction = RenderBufferLoadAction::Load;
    RenderBufferStoreAction storeAction = RenderBufferStoreAction::Store;
    const Material* material = nullptr;
    int pass = -1;
    Rect rect;
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector4 vector;
    float value = 0;  // a float global; the depth bias
    float slope = 0;
    Color color;
    int clearFlags = ClearNone;
    float clearDepth = 1;
    int clearStencil = 0;
    RenderTextureDescriptor descriptor;
    FilterMode filter = FilterMode::Point;
    GlobalTexture texture;
    std::shared_ptr<const DrawRecord> draw;
    int shadowSlice = -1;
};

// Records commands to be executed by a render context. Pooled by
// CommandBufferPool; made directly it is the caller's.
class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : mName(std::move(name)) {}

    const std::string& name() const noexcept { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::vector<Command>& Commands() const noexcept { return mCommands; }
    void Clear() { mCommands.clear(); }

    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
    void SetViewport(const Rect& rect);
    void EnableScissorRect(const Rect& rect);
    void DisableScissorRect();
    void SetGlobalDepthBias(float bias, float slopeBias);
    void SetRenderTarget(const RenderTargetIdentifier& target);
    void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
    void ClearRenderTarget(int clearFlags, const Color& color, float depth = 1, int stencil = 0);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
              const Material* material = nullptr, int pass = -1);
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
              RenderBufferLoadAction loadAction, RenderBufferStoreAction storeAction, const Material* material,
              int pass);
    void GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor, FilterMode filter = FilterMode::Point);
    void ReleaseTemporaryRT(int nameId);
    void SetGlobalFloat(int nameId, float value);
    void SetGlobalVector(int nameId, const Vector4& value);
    void SetGlobalColor(int nameId, const Color& value);
    void SetGlobalTexture(int nameId, const RenderTargetIdentifier& texture);
    void SetGlobalMatrix(int nameId, const Matrix4x4& value);
    void EnableShaderKeyword(std::string_view keyword);
    void DisableShaderKeyword(std::string_view keyword);
    void BeginSample(std::string_view name);
    void EndSample(std::string_view name);

private:
    Command& Add(CommandType type);

    std::string mName;
    std::vector<Command> mCommands;
};

// Reuses buffers across frames. Main thread only.
class CommandBufferPool {
public:
    // An empty buffer with that name.
    static CommandBuffer* Get(std::string_view name = {});
    // Raises InvalidOperationException for a buffer not handed out by Get
    // or already released.
    static void Release(CommandBuffer* buffer);
    static int InUse();
};

// A named region of profiling samples.
class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name) : mName(std::move(name)) {}
    const std::string& name() const noexcept { return mName; }

private:
    std::string mName;
};

// Begins a sample on the buffer and ends it when it goes out of scope.
class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* buffer, const ProfilingSampler& sampler);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* mBuffer;
    std::string mName;
};

}  // namespace Engine::Rendering

/*
 * Records rendering calls as a list of plain data entries and executes none of them. Each
 * recording method appends one entry through Add and fills in the fields its kind uses, leaving
 * the rest at their defaults, so the list keeps call order. The pool moves buffers between a free
 * and a used list: Get empties and names one, Release takes it back. ProfilingScope brackets
 * whatever is recorded during its lifetime with a begin and an end sample.
 */
#include "platform/render/CommandBuffer.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <memory>

namespace Engine::Rendering {

// The reference points into the vector, so it holds only until the next Add, which may reallocate.
// Callers fill the entry at once and don't keep it.
Command& CommandBuffer::Add(CommandType type) {
    Command& command = mCommands.emplace_back();
    command.type = type;
    return command;
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    Command& c = Add(CommandType::SetViewProjectionMatrices);
    c.view = view;
    c.projection = projection;
}
void CommandBuffer::SetViewport(const Rect& rect) { Add(CommandType::SetViewport).rect = rect; }
void CommandBuffer::EnableScissorRect(const Rect& rect) { Add(CommandType::EnableScissorRect).rect = rect; }
void CommandBuffer::DisableScissorRect() { Add(CommandType::DisableScissorRect); }
// The constant bias shares the value field with float globals; the command type tells which one is
// meant.
void CommandBuffer::SetGlobalDepthBias(float bias, float slopeBias) {
    Command& c = Add(CommandType::SetGlobalDepthBias);
    c.value = bias;
    c.slope = slopeBias;
}
// Leaves depthTarget empty, which is how an entry shows that no separate depth attachment was
// given.
void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target) {
    Add(CommandType::SetRenderTarget).target = target;
}
void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    Command& c = Add(CommandType::SetRenderTarget);
    c.target = color;
    c.depthTarget = depth;
}
void CommandBuffer::ClearRenderTarget(int clearFlags, const Color& color, float depth, int stencil) {
    Command& c = Add(CommandType::ClearRenderTarget);
    c.clearFlags = clearFlags;
    c.color = color;
    c.clearDepth = depth;
    c.clearStencil = stencil;
}
// The material is kept as a bare pointer, so it has to stay alive for as long as the recorded
// entry is used. The load and store actions stay at their defaults, Load and Store.
void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                         const Material* material, int pass) {
    Command& c = Add(CommandType::Blit);
    c.source = source;
    c.target = destination;
    c.material = material;
    c.pass = pass;
}
void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                         RenderBufferLoadAction loadAction, RenderBufferStoreAction storeAction,
                         const Material* material, int pass) {
    Blit(source, destination, material, pass);
    // The entry just recorded by the shorter overload is still the last one, so back() reaches it;
    // nothing may be recorded in between.
    mCommands.back().loadAction = loadAction;
    mCommands.back().storeAction = storeAction;
}
void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& descriptor, FilterMode filter) {
    Command& c = Add(CommandType::GetTemporaryRT);
    c.nameId = nameId;
    c.descriptor = descriptor;
    c.filter = filter;
}
void CommandBuffer::ReleaseTemporaryRT(int nameId) { Add(CommandType::ReleaseTemporaryRT).nameId = nameId; }
void CommandBuffer::SetGlobalFloat(int nameId, float value) {
    Command& c = Add(CommandType::SetGlobalFloat);
    c.nameId = nameId;
    c.value = value;
}
void CommandBuffer::SetGlobalVector(int nameId, const Vector4& value) {
    Command& c = Add(CommandType::SetGlobalVector);
    c.nameId = nameId;
    c.vector = value;
}
void CommandBuffer::SetGlobalColor(int nameId, const Color& value) {
    Command& c = Add(CommandType::SetGlobalColor);
    c.nameId = nameId;
    c.color = value;
}
void CommandBuffer::SetGlobalTexture(int nameId, const RenderTargetIdentifier& texture) {
    Command& c = Add(CommandType::SetGlobalTexture);
    c.nameId = nameId;
    c.texture = texture;
}
void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
    Command& c = Add(CommandType::SetGlobalMatrix);
    c.nameId = nameId;
    // The matrix travels in the view field, as there is no separate one for global matrices.
    c.view = value;
}
// The text is copied into the entry, so the caller's view need not outlive the call.
void CommandBuffer::EnableShaderKeyword(std::string_view keyword) {
    Add(CommandType::EnableShaderKeyword).name = std::string(keyword);
}
void CommandBuffer::DisableShaderKeyword(std::string_view keyword) {
    Add(CommandType::DisableShaderKeyword).name = std::string(keyword);
}
void CommandBuffer::BeginSample(std::string_view name) { Add(CommandType::BeginSample).name = std::string(name); }
void CommandBuffer::EndSample(std::string_view name) { Add(CommandType::EndSample).name = std::string(name); }

namespace {

// Buffers are held by unique_ptr so that the raw pointers handed out stay valid when either vector
// grows or a buffer moves between them.
struct Pool {
    std::vector<std::unique_ptr<CommandBuffer>> free;
    std::vector<std::unique_ptr<CommandBuffer>> used;
};

Pool& Buffers() {
    static Pool pool;
    return pool;
}

}  // namespace

// Takes the most recently released buffer, or makes one when none is free. The pool keeps
// ownership, so the caller returns the pointer through Release and must not delete it.
CommandBuffer* CommandBufferPool::Get(std::string_view name) {
    Pool& pool = Buffers();
    std::unique_ptr<CommandBuffer> buffer;
    if (pool.free.empty()) {
        buffer = std::make_unique<CommandBuffer>();
    } else {
        buffer = std::move(pool.free.back());
        pool.free.pop_back();
    }
    buffer->Clear();
    buffer->SetName(std::string(name));
    return pool.used.emplace_back(std::move(buffer)).get();
}

void CommandBufferPool::Release(CommandBuffer* buffer) {
    Pool& pool = Buffers();
    // A null pointer matches no held buffer and so ends in the exception too, as does a second
    // release.
    auto it = std::find_if(pool.used.begin(), pool.used.end(), [&](const auto& held) { return held.get() == buffer; });
    if (it == pool.used.end())
        throw Framework::InvalidOperationException("The command buffer was not taken from the pool.");
    (*it)->Clear();
    // Ownership moves to the free list before the erase; erasing first would destroy the buffer.
    pool.free.push_back(std::move(*it));
    pool.used.erase(it);
}

int CommandBufferPool::InUse() { return static_cast<int>(Buffers().used.size()); }

// The name is copied so that the end sample matches the begin sample whatever happens to the
// sampler. A null buffer makes the scope do nothing.
ProfilingScope::ProfilingScope(CommandBuffer* buffer, const ProfilingSampler& sampler)
    : mBuffer(buffer), mName(sampler.name()) {
    if (mBuffer) mBuffer->BeginSample(mName);
}

// Still records into the buffer, so the scope has to end before the buffer is executed, released
// or destroyed.
ProfilingScope::~ProfilingScope() {
    if (mBuffer) mBuffer->EndSample(mName);
}

}  // namespace Engine::Rendering

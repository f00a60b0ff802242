#pragma once

#include "platform/engine/asset/RenderTexture.h"

#include <memory>
#include <string>

namespace Engine::Rendering {

// Where a command reads or draws: the camera's final target, a render
// texture, or a temporary by its property id.
struct RenderTargetIdentifier {
    enum class Kind { None, CameraTarget, Texture, Temporary };

    Kind kind = Kind::None;
    std::shared_ptr<RenderTexture> texture;
    int nameId = 0;

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(std::shared_ptr<RenderTexture> rt)  // NOLINT(google-explicit-constructor)
        : kind(rt ? Kind::Texture : Kind::None), texture(std::move(rt)) {}
    static RenderTargetIdentifier CameraTarget() {
        RenderTargetIdentifier id;
        id.kind = Kind::CameraTarget;
        return id;
    }
    static RenderTargetIdentifier Temporary(int nameId) {
        RenderTargetIdentifier id;
        id.kind = Kind::Temporary;
        id.nameId = nameId;
        return id;
    }

    // "CameraTarget", the texture's name or the temporary's property name.
    std::string Name() const;

    friend bool operator==(const RenderTargetIdentifier& a, const RenderTargetIdentifier& b) {
        return a.kind == b.kind && a.texture == b.texture && a.nameId == b.nameId;
    }
};

// A render texture held by a pass or feature across frames.
class RTHandle {
public:
    explicit RTHandle(std::shared_ptr<RenderTexture> texture) : mTexture(std::move(texture)) {}

    const std::shared_ptr<RenderTexture>& rt() const noexcept { return mTexture; }
    RenderTargetIdentifier nameID() const { return RenderTargetIdentifier(mTexture); }
    const std::string& name() const;
    // Gives the texture's device memory back.
    void Release();

    static std::shared_ptr<RTHandle> Alloc(std::shared_ptr<RenderTexture> texture);
    // A new texture named `name` when the handle is empty or its texture
    // differs in descriptor, filter or wrap; the old one is released. True
    // when it made one.
    static bool ReAllocateIfNeeded(std::shared_ptr<RTHandle>& handle, const RenderTextureDescriptor& descriptor,
                                   FilterMode filter, TextureWrapMode wrap, const std::string& name);

private:
    std::shared_ptr<RenderTexture> mTexture;
};

}  // namespace Engine::Rendering

/*
 * Gives render targets readable names and manages the textures behind RTHandle. ReAllocateIfNeeded
 * is the main path: it keeps a fitting texture or releases it and puts a new handle in the
 * caller's pointer.
 */
#include "platform/render/RenderTarget.h"

#include "platform/render/ShaderGlobals.h"

namespace Engine::Rendering {

std::string RenderTargetIdentifier::Name() const {
    switch (kind) {
        case Kind::None: return "None";
        case Kind::CameraTarget: return "CameraTarget";
        case Kind::Texture: return texture->Name();
        case Kind::Temporary: return ShaderProperty::NameOf(nameId);
    }
    return {};
}

const std::string& RTHandle::name() const {
    // A static empty string, so a handle without a texture can still return a reference.
    static const std::string none;
    return mTexture ? mTexture->Name() : none;
}

void RTHandle::Release() {
    if (mTexture) mTexture->Release();
}

std::shared_ptr<RTHandle> RTHandle::Alloc(std::shared_ptr<RenderTexture> texture) {
    return std::make_shared<RTHandle>(std::move(texture));
}

bool RTHandle::ReAllocateIfNeeded(std::shared_ptr<RTHandle>& handle, const RenderTextureDescriptor& descriptor,
                                  FilterMode filter, TextureWrapMode wrap, const std::string& name) {
    if (handle && handle->rt()) {
        const RenderTexture& current = *handle->rt();
        // Any difference forces a new texture, even in the name or filter alone.
        if (current.Descriptor() == descriptor && current.GetFilterMode() == filter && current.WrapMode() == wrap &&
            current.Name() == name)
            return false;
        handle->Release();
    }
    auto texture = std::make_shared<RenderTexture>(descriptor, name);
    texture->SetFilterMode(filter);
    texture->SetWrapMode(wrap);
    texture->Create();
    // The caller's pointer gets a new handle; other holders of the old one keep that handle with
    // its released texture, so they must fetch the new one when this returns true.
    handle = Alloc(std::move(texture));
    return true;
}

}  // namespace Engine::Rendering

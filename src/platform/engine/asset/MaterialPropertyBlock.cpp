#include "platform/engine/asset/MaterialPropertyBlock.h"

#include <algorithm>

namespace Engine {

namespace {
template <class List>
auto FindId(List& list, int id) {
    return std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; });
}
}  // namespace

void MaterialPropertyBlock::SetVector(int id, Vector4 value) {
    if (auto it = FindId(mVectors, id); it != mVectors.end()) {
        it->second = value;
    } else {
        mVectors.emplace_back(id, value);
    }
}

Vector4 MaterialPropertyBlock::GetVector(int id) const {
    auto it = FindId(mVectors, id);
    return it == mVectors.end() ? Vector4{} : it->second;
}

bool MaterialPropertyBlock::HasVector(int id) const { return FindId(mVectors, id) != mVectors.end(); }

void MaterialPropertyBlock::SetTexture(int id, std::shared_ptr<const Texture2D> value) {
    if (auto it = FindId(mTextures, id); it != mTextures.end()) {
        it->second = std::move(value);
    } else {
        mTextures.emplace_back(id, std::move(value));
    }
}

std::shared_ptr<const Texture2D> MaterialPropertyBlock::GetTexture(int id) const {
    auto it = FindId(mTextures, id);
    return it == mTextures.end() ? nullptr : it->second;
}

void MaterialPropertyBlock::Clear() {
    mVectors.clear();
    mTextures.clear();
}

}  // namespace Engine

#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Engine {

// Values that override a renderer's materials for that renderer alone, keyed
// by property id (Shader::PropertyToID). Setting a property it already holds
// and copying into a block of enough capacity allocate nothing.
class MaterialPropertyBlock {
public:
    void SetVector(int id, Vector4 value);
    // Zero when unset.
    Vector4 GetVector(int id) const;
    bool HasVector(int id) const;
    void SetTexture(int id, std::shared_ptr<const Texture2D> value);
    // None when unset.
    std::shared_ptr<const Texture2D> GetTexture(int id) const;

    void SetFloat(int id, float value);
    // Zero when unset.
    float GetFloat(int id) const;
    bool HasFloat(int id) const;
    void SetColor(int id, Color value);
    // Transparent black when unset.
    Color GetColor(int id) const;
    bool HasColor(int id) const;

    // Per-instance arrays; setting one it holds copies into its storage.
    void SetVectorArray(int id, std::span<const Vector4> values);
    // Empty when unset.
    const std::vector<Vector4>& GetVectorArray(int id) const;
    void SetFloatArray(int id, std::span<const float> values);
    const std::vector<float>& GetFloatArray(int id) const;

    bool IsEmpty() const noexcept {
        return mVectors.empty() && mTextures.empty() && mFloats.empty() && mColors.empty() && mVectorArrays.empty() &&
               mFloatArrays.empty();
    }
    // Keeps the capacity.
    void Clear();

private:
    std::vector<std::pair<int, Vector4>> mVectors;
    std::vector<std::pair<int, std::shared_ptr<const Texture2D>>> mTextures;
    std::vector<std::pair<int, float>> mFloats;
    std::vector<std::pair<int, Color>> mColors;
    std::vector<std::pair<int, std::vector<Vector4>>> mVectorArrays;
    std::vector<std::pair<int, std::vector<float>>> mFloatArrays;
};

}  // namespace Engine

#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A shader by name and the values of its named properties.
class Material : public Framework::Object {
public:
    Material(std::string name, std::string shaderName) : mName(std::move(name)), mShaderName(std::move(shaderName)) {}

    const std::string& Name() const noexcept { return mName; }
    const std::string& ShaderName() const noexcept { return mShaderName; }

    void SetFloat(std::string name, float value) { mFloats[std::move(name)] = value; }
    void SetColor(std::string name, Color value) { mColors[std::move(name)] = value; }
    void SetTexture(std::string name, std::shared_ptr<const Texture2D> value) { mTextures[std::move(name)] = std::move(value); }
    std::optional<float> GetFloat(std::string_view name) const { return Find(mFloats, name); }
    std::optional<Color> GetColor(std::string_view name) const { return Find(mColors, name); }
    std::shared_ptr<const Texture2D> GetTexture(std::string_view name) const { return Find(mTextures, name).value_or(nullptr); }
    bool HasProperty(std::string_view name) const {
        return GetFloat(name) || GetColor(name) || GetTexture(name);
    }

private:
    template <class Map>
    static std::optional<typename Map::mapped_type> Find(const Map& map, std::string_view name) {
        auto it = map.find(name);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }

    std::string mName;
    std::string mShaderName;
    std::map<std::string, float, std::less<>> mFloats;
    std::map<std::string, Color, std::less<>> mColors;
    std::map<std::string, std::shared_ptr<const Texture2D>, std::less<>> mTextures;
};

}  // namespace Engine

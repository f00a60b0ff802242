#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector4.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {

// A shader known by name with the properties it declares. Shaders are
// registered by the code that stands for their authored assets.
class Shader {
public:
    Shader(std::string name, std::vector<std::string> properties, std::vector<std::string> passTags = {})
        : mName(std::move(name)), mProperties(std::move(properties)), mPassTags(std::move(passTags)) {}
    // A stand-in may register a shader that runs its passes itself.
    virtual ~Shader() = default;

    const std::string& Name() const noexcept { return mName; }
    const std::vector<std::string>& Properties() const noexcept { return mProperties; }
    bool HasProperty(std::string_view name) const {
        return std::find(mProperties.begin(), mProperties.end(), name) != mProperties.end();
    }

    // The light-mode tags of its passes, in pass order; a pass without one
    // answers to "SRPDefaultUnlit".
    const std::vector<std::string>& PassTags() const noexcept { return mPassTags; }
    bool HasPassTag(std::string_view tag) const {
        if (mPassTags.empty()) return tag == "SRPDefaultUnlit";
        return std::find(mPassTags.begin(), mPassTags.end(), tag) != mPassTags.end();
    }

    // The shader registered under the name, or none. Main thread.
    static std::shared_ptr<const Shader> Find(std::string_view name);
    // Replaces a shader of the same name.
    static void Add(std::shared_ptr<const Shader> shader);
    // Forgets the shader of that name, if any.
    static void Remove(std::string_view name);
    // The process-wide id of a property name, the same for every call with
    // that name; any thread.
    static int PropertyToID(std::string_view name);
    // The name behind an id; empty for an id never handed out.
    static std::string PropertyName(int id);

private:
    std::string mName;
    std::vector<std::string> mProperties;
    std::vector<std::string> mPassTags;
};

// A shader by name and the values of its named properties.
class Material : public Framework::Object {
public:
    Material(std::string name, std::string shaderName) : mName(std::move(name)), mShaderName(std::move(shaderName)) {}
    // Materials alive in the process, copies included; tests check that
    // components give back what they made.
    static int LiveCount() noexcept { return LiveCounter::count.load(); }
    // Named after the shader, declaring its properties.
    explicit Material(std::shared_ptr<const Engine::Shader> shader)
        : mName(shader->Name()), mShaderName(shader->Name()), mShader(std::move(shader)) {}

    // None for a material made from a shader name alone.
    const std::shared_ptr<const Engine::Shader>& Shader() const noexcept { return mShader; }
    void SetVector(std::string name, Vector4 value) { mVectors[std::move(name)] = value; }
    std::optional<Vector4> GetVector(std::string_view name) const { return Find(mVectors, name); }
    void SetTextureOffset(std::string name, Vector2 value) { mOffsets[std::move(name)] = value; }
    void SetTextureScale(std::string name, Vector2 value) { mScales[std::move(name)] = value; }
    Vector2 GetTextureOffset(std::string_view name) const { return Find(mOffsets, name).value_or(Vector2{0, 0}); }
    Vector2 GetTextureScale(std::string_view name) const { return Find(mScales, name).value_or(Vector2{1, 1}); }

    const std::string& Name() const noexcept { return mName; }
    const std::string& ShaderName() const noexcept { return mShaderName; }

    void SetFloat(std::string name, float value) { mFloats[std::move(name)] = value; }
    void SetColor(std::string name, Color value) { mColors[std::move(name)] = value; }
    void SetTexture(std::string name, std::shared_ptr<const Texture2D> value) { mTextures[std::move(name)] = std::move(value); }
    std::optional<float> GetFloat(std::string_view name) const { return Find(mFloats, name); }
    std::optional<Color> GetColor(std::string_view name) const { return Find(mColors, name); }
    std::shared_ptr<const Texture2D> GetTexture(std::string_view name) const { return Find(mTextures, name).value_or(nullptr); }
    void SetTexture(int id, std::shared_ptr<const Texture2D> value);
    // A render texture bound to a texture property; none unbinds it.
    void SetRenderTexture(std::string name, std::shared_ptr<RenderTexture> value) {
        mRenderTextures[std::move(name)] = std::move(value);
    }
    std::shared_ptr<RenderTexture> GetRenderTexture(std::string_view name) const {
        return Find(mRenderTextures, name).value_or(nullptr);
    }
    std::vector<std::pair<std::string, const RenderTexture*>> BoundRenderTextures() const {
        std::vector<std::pair<std::string, const RenderTexture*>> bound;
        for (const auto& [name, texture] : mRenderTextures) {
            if (texture) bound.emplace_back(name, texture.get());
        }
        return bound;
    }
    void SetMatrix(std::string name, const Matrix4x4& value) { mMatrices[std::move(name)] = value; }
    std::optional<Matrix4x4> GetMatrix(std::string_view name) const { return Find(mMatrices, name); }
    // Whichever kind of texture the property holds; a render texture first.
    std::shared_ptr<const Texture> GetAnyTexture(std::string_view name) const {
        if (auto texture = GetRenderTexture(name)) return texture;
        return GetTexture(name);
    }
    const std::map<std::string, float, std::less<>>& Floats() const noexcept { return mFloats; }
    void SetVector(int id, Vector4 value);
    // 2000 (geometry) until set; the pipeline's queue ranges select by it.
    int RenderQueue() const noexcept { return mRenderQueue; }
    void SetRenderQueue(int queue) noexcept { mRenderQueue = queue; }
    // GPU instancing of renderers sharing it.
    bool EnableInstancing() const noexcept { return mEnableInstancing; }
    void SetEnableInstancing(bool value) noexcept { mEnableInstancing = value; }

    // Shader keywords switched on for this material.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return mKeywords.find(keyword) != mKeywords.end(); }
    const std::set<std::string, std::less<>>& ShaderKeywords() const noexcept { return mKeywords; }
    void ClearKeywords() { mKeywords.clear(); }

    // Takes every property value and keyword of `other`; name, shader and
    // render queue stay.
    void CopyPropertiesFromMaterial(const Material& other) {
        mFloats = other.mFloats;
        mColors = other.mColors;
        mTextures = other.mTextures;
        mRenderTextures = other.mRenderTextures;
        mVectors = other.mVectors;
        mOffsets = other.mOffsets;
        mScales = other.mScales;
        mMatrices = other.mMatrices;
        mKeywords = other.mKeywords;
    }
    void SetName(std::string name) { mName = std::move(name); }

    // Declared by its shader, or set.
    bool HasProperty(std::string_view name) const {
        if (mShader && mShader->HasProperty(name)) return true;
        return GetFloat(name) || GetColor(name) || GetTexture(name) || GetRenderTexture(name) || GetVector(name);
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
    std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> mRenderTextures;
    std::map<std::string, Vector4, std::less<>> mVectors;
    std::map<std::string, Vector2, std::less<>> mOffsets;
    std::map<std::string, Vector2, std::less<>> mScales;
    std::map<std::string, Matrix4x4, std::less<>> mMatrices;
    std::shared_ptr<const Engine::Shader> mShader;
    std::set<std::string, std::less<>> mKeywords;
    int mRenderQueue = 2000;

    struct LiveCounter {
        static inline std::atomic<int> count{0};
        LiveCounter() noexcept { ++count; }
        LiveCounter(const LiveCounter&) noexcept { ++count; }
        LiveCounter& operator=(const LiveCounter&) noexcept = default;
        ~LiveCounter() { --count; }
    };
    LiveCounter mLive;
    bool mEnableInstancing = false;
};

}  // namespace Engine

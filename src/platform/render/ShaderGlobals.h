#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/render/RenderTarget.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Rendering {

// Shader property names as process-wide integer ids (from 1, never reused).
class ShaderProperty {
public:
    static int ToId(std::string_view name);
    // The name of an id, or empty for one never handed out.
    static std::string NameOf(int id);
};

// A global texture: an image asset or a render target.
using GlobalTexture = std::variant<std::monostate, std::shared_ptr<const Texture2D>, RenderTargetIdentifier>;

enum class GlobalKind { Float, Vector, Color, Texture, Matrix, FloatArray, VectorArray, KeywordOn, KeywordOff, MatrixArray };

// One write to the globals, in the order they happened.
struct GlobalWrite {
    GlobalKind kind;
    int id = 0;           // the property, for all but keywords
    std::string keyword;  // for keywords
    bool operator==(const GlobalWrite&) const = default;
};

// The shader globals every material sees. Main thread only.
class ShaderGlobals {
public:
    static void SetFloat(int id, float value);
    static void SetVector(int id, const Vector4& value);
    static void SetColor(int id, const Color& value);
    static void SetTexture(int id, GlobalTexture value);
    static void SetMatrix(int id, const Matrix4x4& value);
    static void SetFloatArray(int id, std::vector<float> values);
    static void SetVectorArray(int id, std::vector<Vector4> values);
    // Copies into storage kept from the last write of the id, so refilling
    // an array of the same length takes no new memory.
    static void SetVectorArray(int id, std::span<const Vector4> values);
    static void SetMatrixArray(int id, std::span<const Matrix4x4> values);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);

    static std::optional<float> GetFloat(int id);
    static std::optional<Vector4> GetVector(int id);
    static std::optional<Color> GetColor(int id);
    static GlobalTexture GetTexture(int id);
    static std::optional<Matrix4x4> GetMatrix(int id);
    static std::vector<float> GetFloatArray(int id);
    static std::vector<Vector4> GetVectorArray(int id);
    static std::vector<Matrix4x4> GetMatrixArray(int id);
    static bool IsKeywordEnabled(std::string_view keyword);

    static const std::vector<GlobalWrite>& WriteLog();
    static void ClearWriteLog();
    // Forgets every value and the log; ids stay.
    static void Reset();
};

}  // namespace Engine::Rendering

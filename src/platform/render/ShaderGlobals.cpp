/*
 * Keeps process-wide shader values in one map per value kind, keyed by the integer ids that
 * ShaderProperty hands out for names, plus a set of enabled keywords. Each setter stores its value
 * and then appends an entry to a shared write log; getters return copies and log nothing. The name
 * table is separate from the values, so ids that callers have cached outlive a Reset. Nothing here
 * takes a lock.
 */
#include "platform/render/ShaderGlobals.h"

#include <map>
#include <set>

namespace Engine::Rendering {
namespace {

// The two members are inverses: names[id] gives the name and byName gives the id. Slot 0 is filled
// in advance so that the first name handed in gets id 1.
struct Ids {
    std::map<std::string, int, std::less<>> byName;
    std::vector<std::string> names{""};
};

// Built on first call, so a static initialiser in another source file can already ask for ids.
Ids& PropertyIds() {
    static Ids ids;
    return ids;
}

// With a map per kind, one id can hold a float and a texture at the same time, and writing one
// leaves the other in place.
struct Globals {
    std::map<int, float> floats;
    std::map<int, Vector4> vectors;
    std::map<int, Color> colors;
    std::map<int, GlobalTexture> textures;
    std::map<int, Matrix4x4> matrices;
    std::map<int, std::vector<float>> floatArrays;
    std::map<int, std::vector<Vector4>> vectorArrays;
    std::map<int, std::vector<Matrix4x4>> matrixArrays;
    std::set<std::string, std::less<>> keywords;
    std::vector<GlobalWrite> log;
};

Globals& State() {
    static Globals globals;
    return globals;
}

// Uses find rather than operator[], so asking for an unset id does not create an entry. The result
// is a copy, which for arrays means the whole vector.
template <class Map>
std::optional<typename Map::mapped_type> Lookup(const Map& map, int id) {
    auto it = map.find(id);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Called on every write, even one that changes nothing. The log grows until ClearWriteLog or
// Reset.
void Log(GlobalKind kind, int id, std::string_view keyword = {}) {
    State().log.push_back(GlobalWrite{kind, id, std::string(keyword)});
}

}  // namespace

int ShaderProperty::ToId(std::string_view name) {
    Ids& ids = PropertyIds();
    if (auto it = ids.byName.find(name); it != ids.byName.end()) return it->second;
    // The new id is the index the name is about to take: with only the blank slot present, size is
    // 1, so the first name gets 1 and the next gets 2. The id must be read before the append.
    const int id = static_cast<int>(ids.names.size());
    ids.names.emplace_back(name);
    ids.byName.emplace(std::string(name), id);
    return id;
}

std::string ShaderProperty::NameOf(int id) {
    const Ids& ids = PropertyIds();
    // The sign is tested before the cast, as a negative id would turn into a huge index.
    if (id <= 0 || static_cast<std::size_t>(id) >= ids.names.size()) return {};
    return ids.names[static_cast<std::size_t>(id)];
}

void ShaderGlobals::SetFloat(int id, float value) {
    State().floats[id] = value;
    Log(GlobalKind::Float, id);
}
void ShaderGlobals::SetVector(int id, const Vector4& value) {
    State().vectors[id] = value;
    Log(GlobalKind::Vector, id);
}
void ShaderGlobals::SetColor(int id, const Color& value) {
    State().colors[id] = value;
    Log(GlobalKind::Color, id);
}
void ShaderGlobals::SetTexture(int id, GlobalTexture value) {
    State().textures[id] = std::move(value);
    Log(GlobalKind::Texture, id);
}
void ShaderGlobals::SetMatrix(int id, const Matrix4x4& value) {
    State().matrices[id] = value;
    Log(GlobalKind::Matrix, id);
}
void ShaderGlobals::SetFloatArray(int id, std::vector<float> values) {
    State().floatArrays[id] = std::move(values);
    Log(GlobalKind::FloatArray, id);
}
void ShaderGlobals::SetVectorArray(int id, std::vector<Vector4> values) {
    State().vectorArrays[id] = std::move(values);
    Log(GlobalKind::VectorArray, id);
}
void ShaderGlobals::SetMatrixArray(int id, std::span<const Matrix4x4> values) {
    // The length follows the new values: 2 matrices written after 4 leave an array of 2, with the
    // room for 4 kept.
    State().matrixArrays[id].assign(values.begin(), values.end());
    Log(GlobalKind::MatrixArray, id);
}
void ShaderGlobals::SetVectorArray(int id, std::span<const Vector4> values) {
    State().vectorArrays[id].assign(values.begin(), values.end());
    Log(GlobalKind::VectorArray, id);
}
void ShaderGlobals::EnableKeyword(std::string_view keyword) {
    // Keywords are a set, not a count: after two enables, a single disable switches the keyword
    // off.
    State().keywords.emplace(keyword);
    Log(GlobalKind::KeywordOn, 0, keyword);
}
void ShaderGlobals::DisableKeyword(std::string_view keyword) {
    auto& keywords = State().keywords;
    if (auto it = keywords.find(keyword); it != keywords.end()) keywords.erase(it);
    Log(GlobalKind::KeywordOff, 0, keyword);
}

std::optional<float> ShaderGlobals::GetFloat(int id) { return Lookup(State().floats, id); }
std::optional<Vector4> ShaderGlobals::GetVector(int id) { return Lookup(State().vectors, id); }
std::optional<Color> ShaderGlobals::GetColor(int id) { return Lookup(State().colors, id); }
// An unset id gives the monostate alternative. The array getters likewise give an empty vector, so
// an unset array and one set to no elements look the same.
GlobalTexture ShaderGlobals::GetTexture(int id) { return Lookup(State().textures, id).value_or(GlobalTexture{}); }
std::optional<Matrix4x4> ShaderGlobals::GetMatrix(int id) { return Lookup(State().matrices, id); }
std::vector<float> ShaderGlobals::GetFloatArray(int id) { return Lookup(State().floatArrays, id).value_or(std::vector<float>{}); }
std::vector<Vector4> ShaderGlobals::GetVectorArray(int id) {
    return Lookup(State().vectorArrays, id).value_or(std::vector<Vector4>{});
}
std::vector<Matrix4x4> ShaderGlobals::GetMatrixArray(int id) {
    return Lookup(State().matrixArrays, id).value_or(std::vector<Matrix4x4>{});
}
bool ShaderGlobals::IsKeywordEnabled(std::string_view keyword) { return State().keywords.contains(keyword); }

// A reference to the live log: later writes append to it and may move its elements, so copy it
// before keeping entries.
const std::vector<GlobalWrite>& ShaderGlobals::WriteLog() { return State().log; }
void ShaderGlobals::ClearWriteLog() { State().log.clear(); }
void ShaderGlobals::Reset() { State() = Globals{}; }

}  // namespace Engine::Rendering

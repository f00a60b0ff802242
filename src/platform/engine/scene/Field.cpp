/*
 * Converts engine values and references to and from the JSON of scene descriptions, and looks up
 * the authored fields of a type. The value readers share one strict array check, so malformed
 * input raises a FormatException. The functions in detail serve the templates in the header, which
 * bind a component member to this JSON form; their error texts are built here.
 */
#include "platform/engine/scene/Field.h"

#include "platform/engine/scene/SceneAssets.h"

#include <algorithm>
#include <array>
#include <string>

namespace Engine {

namespace {

// Accepts an array of exactly N numbers: for N = 2, [1, 2] passes, while [1], [1, 2, 3] and [1,
// "2"] throw, each naming the expected shape.
template <std::size_t N>
std::array<float, N> ReadFloats(const nlohmann::json& json, const char* shape) {
    if (!json.is_array() || json.size() != N) throw Framework::FormatException(std::string("expected ") + shape);
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!json[i].is_number()) throw Framework::FormatException(std::string("expected ") + shape);
        values[i] = json[i].get<float>();
    }
    return values;
}

}  // namespace

void to_json(nlohmann::json& json, const Vector2& v) { json = {v.x, v.y}; }

// The check throws before the assignment, so v keeps its old value on malformed input; the other
// readers do the same.
void from_json(const nlohmann::json& json, Vector2& v) {
    const auto f = ReadFloats<2>(json, "[x, y]");
    v = {f[0], f[1]};
}

void to_json(nlohmann::json& json, const Vector4& v) { json = {v.x, v.y, v.z, v.w}; }

void from_json(const nlohmann::json& json, Vector4& v) {
    const auto f = ReadFloats<4>(json, "[x, y, z, w]");
    v = {f[0], f[1], f[2], f[3]};
}

void to_json(nlohmann::json& json, const Vector3& v) { json = {v.x, v.y, v.z}; }

void from_json(const nlohmann::json& json, Vector3& v) {
    const auto f = ReadFloats<3>(json, "[x, y, z]");
    v = {f[0], f[1], f[2]};
}

void to_json(nlohmann::json& json, const Quaternion& q) { json = {q.x, q.y, q.z, q.w}; }

void from_json(const nlohmann::json& json, Quaternion& q) {
    const auto f = ReadFloats<4>(json, "[x, y, z, w]");
    q = {f[0], f[1], f[2], f[3]};
}

void to_json(nlohmann::json& json, const Color& c) { json = {c.r, c.g, c.b, c.a}; }

void from_json(const nlohmann::json& json, Color& c) {
    const auto f = ReadFloats<4>(json, "[r, g, b, a]");
    c = {f[0], f[1], f[2], f[3]};
}

namespace {

// Bases are walked before the type's own fields. The visited list makes a base shared by two
// parents contribute once: if D has bases B and C, both deriving from A, the order is A, B, C, D.
void CollectFields(const Framework::Type& type, std::vector<const Framework::Type*>& visited,
                   std::vector<const Framework::FieldInfo*>& out) {
    if (std::find(visited.begin(), visited.end(), &type) != visited.end()) return;
    visited.push_back(&type);
    for (const Framework::Type* base : type.Bases()) CollectFields(*base, visited, out);
    for (const auto& field : type.Fields()) out.push_back(&field);
}

}  // namespace

std::vector<const Framework::FieldInfo*> AuthoredFields(const Framework::Type& type) {
    std::vector<const Framework::Type*> visited;
    std::vector<const Framework::FieldInfo*> fields;
    CollectFields(type, visited, fields);
    return fields;
}

// The type's own field hides an inherited one of the same name. Bases are searched depth first, so
// a match anywhere above the first base wins over one in the second.
const Framework::FieldInfo* FindAuthoredField(const Framework::Type& type, std::string_view name) {
    if (const auto* own = type.FindField(name)) return own;
    for (const Framework::Type* base : type.Bases()) {
        if (const auto* inherited = FindAuthoredField(*base, name)) return inherited;
    }
    return nullptr;
}

std::int64_t ReferenceId(const nlohmann::json& reference) {
    // An extra key is refused as well as a missing one. {"ref": 7} gives 7, while {"ref": 7.0}
    // throws because it is not stored as an integer.
    if (reference.is_object() && reference.size() == 1) {
        auto it = reference.find("ref");
        if (it != reference.end() && it->is_number_integer()) return it->get<std::int64_t>();
    }
    throw Framework::FormatException("expected a reference {\"ref\": id}");
}

namespace detail {

nlohmann::json ReferenceJson(std::int32_t instanceId) { return nlohmann::json{{"ref", instanceId}}; }

Framework::SharedObject LoadReferencedAsset(const Framework::Type& type, const nlohmann::json& reference) {
    // There is a current SceneAssets only during a scene load, and it is what loads the asset.
    SceneAssets* assets = SceneAssets::Current();
    if (!assets) throw Framework::FormatException("an asset reference is read only while a scene loads");
    return assets->Load(type, reference);
}

void ThrowValue(const char* expected) { throw Framework::FormatException(std::string("expected ") + expected); }

void ThrowWrongReference(const Framework::Object* target, const Framework::Type& expected) {
    // The target must not be null, but its type may be, in which case the message says "object".
    const Framework::Type* actual = target->GetType();
    throw Framework::FormatException("the reference names a " + (actual ? actual->FullName() : std::string("object")) +
                                     ", not a " + expected.FullName());
}

}  // namespace detail

}  // namespace Engine

#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

#include "framework/base/Exceptions.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// The JSON forms of the engine's values in scene descriptions: vectors as
// [x, y], [x, y, z] or [x, y, z, w], rotations as [x, y, z, w], colours as
// [r, g, b, a]. Reading a malformed value raises Framework::FormatException.
void to_json(nlohmann::json& json, const Vector2& value);
void from_json(const nlohmann::json& json, Vector2& value);
void to_json(nlohmann::json& json, const Vector4& value);
void from_json(const nlohmann::json& json, Vector4& value);
void to_json(nlohmann::json& json, const Vector3& value);
void from_json(const nlohmann::json& json, Vector3& value);
void to_json(nlohmann::json& json, const Quaternion& value);
void from_json(const nlohmann::json& json, Quaternion& value);
void to_json(nlohmann::json& json, const Color& value);
void from_json(const nlohmann::json& json, Color& value);

// The authored fields of a type and its registered bases, bases first.
std::vector<const Framework::FieldInfo*> AuthoredFields(const Framework::Type& type);
const Framework::FieldInfo* FindAuthoredField(const Framework::Type& type, std::string_view name);
// The id of a reference {"ref": id}; raises Framework::FormatException for
// anything else.
std::int64_t ReferenceId(const nlohmann::json& reference);

// An asset that a scene file names: {"package": "Art", "asset": "Hero/run_0"}
// ("package" may be left out, the package helper then finds it), or null
// for none. It is loaded through the asset manager while the scene loads
// and released with the scene (SceneAssets); anything that fails to load
// fails the scene load. Outside a scene load (templates, copies) it raises
// Framework::FormatException. Value types read it in their from_json:
//   clip.Sprites.push_back(Engine::ReadAssetReference<Engine::Sprite>(item));
template <class T>
std::shared_ptr<T> ReadAssetReference(const nlohmann::json& reference);

namespace detail {

Framework::SharedObject LoadReferencedAsset(const Framework::Type& type, const nlohmann::json& reference);

template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};

template <class V>
struct IsWeakRef : std::false_type {};
template <class T>
struct IsWeakRef<WeakRef<T>> : std::true_type {};
template <class V>
struct IsWeakRefList : std::false_type {};
template <class T>
struct IsWeakRefList<std::vector<WeakRef<T>>> : std::true_type {};
template <class V>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<std::shared_ptr<T>> : std::is_base_of<Framework::Object, T> {};
template <class V>
struct IsAssetList : std::false_type {};
template <class T>
struct IsAssetList<std::vector<std::shared_ptr<T>>> : std::is_base_of<Framework::Object, T> {};
template <class V>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

nlohmann::json ReferenceJson(std::int32_t instanceId);
[[noreturn]] void ThrowWrongReference(const Framework::Object* target, const Framework::Type& expected);

// A reference resolved to a T: the object itself, or the first T on the
// scene object it names.
template <class T>
T* ResolveAs(const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
    if (json.is_null()) return nullptr;
    Framework::Object* target = resolve(json);
    if (!target) return nullptr;
    if (auto* typed = dynamic_cast<T*>(target)) return typed;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* object = dynamic_cast<SceneObject*>(target)) {
            if (auto* component = object->GetComponent<T>()) return component;
        }
    }
    ThrowWrongReference(target, Framework::TypeOf<T>());
}

[[noreturn]] void ThrowValue(const char* expected);

// A value read strictly: whole numbers in range for integers and
// enumerations, so no outside value reaches an undefined conversion.
template <class V>
V ReadValue(const nlohmann::json& json) {
    if constexpr (std::is_enum_v<V>) {
        return static_cast<V>(ReadValue<std::underlying_type_t<V>>(json));
    } else if constexpr (std::is_same_v<V, bool>) {
        if (!json.is_boolean()) ThrowValue("true or false");
        return json.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (json.is_number_unsigned()) {
            const auto value = json.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<V>::max())) ThrowValue("a whole number in range");
            return static_cast<V>(value);
        }
        if (!json.is_number_integer()) ThrowValue("a whole number");
        const auto value = json.get<std::int64_t>();
        if (value < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
            (value > 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))) {
            ThrowValue("a whole number in range");
        }
        return static_cast<V>(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!json.is_number()) ThrowValue("a number");
        return json.get<V>();
    } else {
        return json.get<V>();
    }
}

template <class T>
nlohmann::json WriteReference(const WeakRef<T>& ref) {
    return ref ? ReferenceJson(ref.InstanceId()) : nlohmann::json(nullptr);
}

}  // namespace detail

template <class T>
std::shared_ptr<T> ReadAssetReference(const nlohmann::json& reference) {
    if (reference.is_null()) return nullptr;
    return detail::LoadReferencedAsset(Framework::TypeOf<T>(), reference).template As<T>();
}

// The metadata of one authored field, `Member` a data member of a component:
// values through their JSON form, WeakRef members and lists of them as
// references ({"ref": id}, or null), shared_ptr members of registered types
// and lists of them as asset references (ReadAssetReference; written as
// null), an optional value as null when it has none.
template <auto Member>
Framework::FieldInfo Field(std::string name) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using C = typename Traits::Class;
    using V = typename Traits::Value;
    Framework::FieldInfo field;
    field.Name = std::move(name);
    if constexpr (detail::IsWeakRef<V>::value) {
        using T = std::remove_pointer_t<decltype(std::declval<V>().Get())>;
        field.IsReference = true;
        field.Get = [](const Framework::Object& o) { return detail::WriteReference(static_cast<const C&>(o).*Member); };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
            static_cast<C&>(o).*Member = detail::ResolveAs<T>(json, resolve);
        };
    } else if constexpr (detail::IsWeakRefList<V>::value) {
        using T = std::remove_pointer_t<decltype(std::declval<V>().front().Get())>;
        field.IsReference = true;
        field.Get = [](const Framework::Object& o) {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& ref : static_cast<const C&>(o).*Member) list.push_back(detail::WriteReference(ref));
            return list;
        };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
            if (!json.is_array()) throw Framework::FormatException("expected a list of references");
            V refs;
            refs.reserve(json.size());
            for (const auto& item : json) refs.emplace_back(detail::ResolveAs<T>(item, resolve));
            static_cast<C&>(o).*Member = std::move(refs);
        };
    } else if constexpr (detail::IsAsset<V>::value) {
        // A read-only member (shared_ptr<const T>) loads a T like any other.
        using T = std::remove_const_t<typename V::element_type>;
        field.Get = [](const Framework::Object&) { return nlohmann::json(nullptr); };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver&) {
            static_cast<C&>(o).*Member = ReadAssetReference<T>(json);
        };
    } else if constexpr (detail::IsAssetList<V>::value) {
        using T = typename V::value_type::element_type;
        field.Get = [](const Framework::Object& o) {
            return nlohmann::json::array_t((static_cast<const C&>(o).*Member).size(), nullptr);
        };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver&) {
            if (!json.is_array()) throw Framework::FormatException("expected a list of asset references");
            V assets;
            assets.reserve(json.size());
            for (const auto& item : json) assets.push_back(ReadAssetReference<T>(item));
            static_cast<C&>(o).*Member = std::move(assets);
        };
    } else if constexpr (detail::IsOptional<V>::value) {
        field.Get = [](const Framework::Object& o) {
            const V& value = static_cast<const C&>(o).*Member;
            return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
        };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver&) {
            V& value = static_cast<C&>(o).*Member;
            if (json.is_null()) {
                value.reset();
            } else {
                value = detail::ReadValue<typename V::value_type>(json);
            }
        };
    } else {
        field.Get = [](const Framework::Object& o) { return nlohmann::json(static_cast<const C&>(o).*Member); };
        field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver&) {
            static_cast<C&>(o).*Member = detail::ReadValue<V>(json);
        };
    }
    return field;
}

}  // namespace Engine

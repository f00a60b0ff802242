#pragma once

#include "framework/base/Object.h"
#include "framework/base/StringMap.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Framework {

class Assembly;

enum class TypeKind : std::uint8_t { Class, AbstractClass, Interface };

// Resolves a reference written in a scene description ({"ref": id}) to the
// object it names; the scene loader supplies it.
using ReferenceResolver = std::function<Object*(const nlohmann::json&)>;

// One authored field of a component: read as JSON, written from JSON.
struct FieldInfo {
    std::string Name;
    std::function<nlohmann::json(const Object&)> Get;
    std::function<void(Object&, const nlohmann::json&, const ReferenceResolver&)> Set;
    bool IsReference = false;
};

// How values of a type cross JSON (Utility.Json and the settings use it).
struct JsonConverter {
    std::function<nlohmann::json(const std::any&)> ToJson;
    std::function<std::any(const nlohmann::json&)> FromJson;
};

using StaticMethod = std::function<std::any(std::span<const std::any>)>;
// A method that receives one text, reachable by name (messages to objects).
using TextMethod = std::function<void(Object&, std::string_view)>;

// The record of one type: what Utility.Assembly finds by name and what the
// registry, the pools and the scene loader create instances from. Records
// live as long as the process; compare them by address.
class Type {
public:
    const std::string& FullName() const noexcept { return mFullName; }
    std::string_view Namespace() const noexcept;
    std::string_view Name() const noexcept;
    std::type_index CppType() const noexcept { return mCppType; }
    TypeKind Kind() const noexcept { return mKind; }
    bool IsInterface() const noexcept { return mKind == TypeKind::Interface; }
    bool IsAbstract() const noexcept { return mKind != TypeKind::Class; }
    bool IsClass() const noexcept { return mKind != TypeKind::Interface; }
    const Assembly* GetAssembly() const noexcept { return mAssembly; }

    std::span<const Type* const> Bases() const noexcept { return mBases; }
    // True when `other` is this type or derives from it through registered bases.
    bool IsAssignableFrom(const Type& other) const noexcept;

    bool CanCreate() const noexcept { return static_cast<bool>(mFactory); }
    // A new instance, or none when the type has no parameterless constructor.
    std::unique_ptr<Object> CreateInstance() const;

    const StaticMethod* FindStaticMethod(std::string_view name) const noexcept;
    const TextMethod* FindTextMethod(std::string_view name) const noexcept;
    std::span<const FieldInfo> Fields() const noexcept { return mFields; }
    const FieldInfo* FindField(std::string_view name) const noexcept;
    const JsonConverter* Converter() const noexcept { return mConverter ? &*mConverter : nullptr; }

    // Registration hooks, used while types are registered at start-up.
    Type& AddBase(const Type& base);
    Type& SetFactory(std::function<std::unique_ptr<Object>()> factory);
    Type& AddStaticMethod(std::string name, StaticMethod method);
    Type& AddTextMethod(std::string name, TextMethod method);
    Type& AddField(FieldInfo field);
    Type& SetConverter(JsonConverter converter);

    Type(std::string fullName, std::type_index cppType, TypeKind kind);
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

private:
    friend class TypeRegistry;

    std::string mFullName;
    std::type_index mCppType;
    TypeKind mKind;
    Assembly* mAssembly = nullptr;
    std::vector<const Type*> mBases;
    std::function<std::unique_ptr<Object>()> mFactory;
    std::vector<std::pair<std::string, StaticMethod>> mStaticMethods;
    std::vector<std::pair<std::string, TextMethod>> mTextMethods;
    std::vector<FieldInfo> mFields;
    std::optional<JsonConverter> mConverter;
};

// A code module: the core's own (every library of the core registers into it)
// or one script module loaded at run time.
class Assembly {
public:
    explicit Assembly(std::string name) : mName(std::move(name)) {}
    Assembly(const Assembly&) = delete;
    Assembly& operator=(const Assembly&) = delete;

    const std::string& Name() const noexcept { return mName; }
    // Exact, case-sensitive lookup; none when this module defines no such type.
    const Type* GetType(std::string_view fullName) const noexcept;
    std::vector<const Type*> GetTypes() const;

private:
    friend class TypeRegistry;
    void Add(const Type& type);
    void Remove(const Type& type);

    std::string mName;
    std::vector<const Type*> mTypes;
    StringMap<const Type*> mByName;
};

// Process-wide table of type records and code modules. Thread-safe.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    // The core's own code module.
    Assembly& CoreAssembly();
    // A new code module (a script module being loaded); it joins the list of
    // loaded modules at once.
    Assembly& CreateAssembly(std::string name);
    // Loaded code modules in load order, the core's first.
    std::vector<const Assembly*> LoadedAssemblies() const;

    const Type* Find(std::type_index cppType) const;

    // The record for a C++ type, made on first use with its demangled name
    // ("Ns::Name" reads "Ns.Name") in the core module.
    Type& Ensure(std::type_index cppType, TypeKind kind);
    // Names and places a record (and moves it to `assembly`).
    Type& Define(std::type_index cppType, TypeKind kind, std::string_view fullName, Assembly& assembly);

private:
    TypeRegistry();
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

namespace detail {
template <class T>
constexpr TypeKind KindOf() {
    if constexpr (!std::is_abstract_v<T>) return TypeKind::Class;
    else if constexpr (std::is_base_of_v<Object, T>) return TypeKind::AbstractClass;
    else return TypeKind::Interface;
}
}  // namespace detail

// The record of T, made on first use when T was never registered.
template <class T>
const Type& TypeOf() {
    static const Type& record = TypeRegistry::Instance().Ensure(typeid(T), detail::KindOf<T>());
    return record;
}

// Registers T under `fullName` (its demangled name when empty) with its
// direct bases, in `assembly` (the core's by default). Creatable classes get
// a factory. Returns the record for further hooks.
template <class T, class... Bases>
Type& RegisterType(std::string_view fullName = {}, Assembly* assembly = nullptr) {
    auto& registry = TypeRegistry::Instance();
    Type& type = registry.Define(typeid(T), detail::KindOf<T>(), fullName,
                                 assembly ? *assembly : registry.CoreAssembly());
    (type.AddBase(TypeOf<Bases>()), ...);
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
        type.SetFactory([] { return std::unique_ptr<Object>(std::make_unique<T>()); });
    }
    return type;
}

// Instance of a registered type as T, or none when it is not a T.
template <class T>
std::unique_ptr<T> CreateInstanceAs(const Type& type) {
    auto object = type.CreateInstance();
    if (auto* typed = dynamic_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

}  // namespace Framework

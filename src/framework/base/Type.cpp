/*
 * Keeps the process-wide records that describe C++ types, and the code modules that list them by
 * name. A record is made once per std::type_index, by the first Ensure; Define later renames it in
 * place and moves it between modules, so pointers taken earlier keep working. The registry's lock
 * covers its own tables, while the hooks that fill a record and the lookups that read it take no
 * lock, so registration has to finish before other threads read.
 */
#include "framework/base/Type.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace Framework {

namespace {

// Both colons of a pair become one dot: "A::B::C" reads "A.B.C", while a lone colon is copied.
std::string DottedName(const std::type_index& cppType) {
    std::string name = boost::core::demangle(cppType.name());
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted.push_back('.');
            ++i;
        } else {
            dotted.push_back(name[i]);
        }
    }
    return dotted;
}

// Entries are scanned in insertion order, so the earliest of two equal names wins. The result
// points into the container and may dangle once another entry is added.
template <class Entries>
auto FindNamed(const Entries& entries, std::string_view name) -> decltype(&entries.front().second) {
    for (const auto& [key, value] : entries) {
        if (key == name) return &value;
    }
    return nullptr;
}

}  // namespace

const Type* Object::GetType() const { return TypeRegistry::Instance().Find(typeid(*this)); }

Type::Type(std::string fullName, std::type_index cppType, TypeKind kind)
    : mFullName(std::move(fullName)), mCppType(cppType), mKind(kind) {}

// Splits at the last dot: "A.B.C" gives "A.B", and a name without a dot gives an empty view. The
// view points into mFullName, so renaming the record through Define invalidates it.
std::string_view Type::Namespace() const noexcept {
    auto dot = mFullName.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(mFullName).substr(0, dot);
}

std::string_view Type::Name() const noexcept {
    auto dot = mFullName.rfind('.');
    return dot == std::string::npos ? std::string_view(mFullName) : std::string_view(mFullName).substr(dot + 1);
}

// Climbs from `other` through its bases until it meets this record, compared by address. Bases
// must not form a cycle, or the recursion would not end.
bool Type::IsAssignableFrom(const Type& other) const noexcept {
    if (&other == this) return true;
    return std::any_of(other.mBases.begin(), other.mBases.end(),
                       [this](const Type* base) { return IsAssignableFrom(*base); });
}

std::unique_ptr<Object> Type::CreateInstance() const { return mFactory ? mFactory() : nullptr; }

const StaticMethod* Type::FindStaticMethod(std::string_view name) const noexcept {
    return FindNamed(mStaticMethods, name);
}

const TextMethod* Type::FindTextMethod(std::string_view name) const noexcept {
    // A type's own method hides one of the same name in a base; otherwise bases are searched depth
    // first, in the order they were added.
    if (auto* own = FindNamed(mTextMethods, name)) return own;
    // Receivers inherit the named methods of their bases.
    for (const Type* base : mBases) {
        if (auto* inherited = base->FindTextMethod(name)) return inherited;
    }
    return nullptr;
}

const FieldInfo* Type::FindField(std::string_view name) const noexcept {
    for (const auto& field : mFields) {
        if (field.Name == name) return &field;
    }
    return nullptr;
}

Type& Type::AddBase(const Type& base) {
    if (std::find(mBases.begin(), mBases.end(), &base) == mBases.end()) mBases.push_back(&base);
    return *this;
}

Type& Type::SetFactory(std::function<std::unique_ptr<Object>()> factory) {
    mFactory = std::move(factory);
    return *this;
}

Type& Type::AddStaticMethod(std::string name, StaticMethod method) {
    mStaticMethods.emplace_back(std::move(name), std::move(method));
    return *this;
}

Type& Type::AddTextMethod(std::string name, TextMethod method) {
    mTextMethods.emplace_back(std::move(name), std::move(method));
    return *this;
}

Type& Type::AddField(FieldInfo field) {
    mFields.push_back(std::move(field));
    return *this;
}

Type& Type::SetConverter(JsonConverter converter) {
    mConverter = std::move(converter);
    return *this;
}

const Type* Assembly::GetType(std::string_view fullName) const noexcept {
    auto it = mByName.find(fullName);
    return it == mByName.end() ? nullptr : it->second;
}

void Assembly::Add(const Type& type) {
    mTypes.push_back(&type);
    // emplace leaves an existing entry alone, so with duplicate names the first record keeps the
    // name while mTypes lists both.
    mByName.emplace(type.FullName(), &type);
}

void Assembly::Remove(const Type& type) {
    mTypes.erase(std::remove(mTypes.begin(), mTypes.end(), &type), mTypes.end());
    // The name may belong to another record that was added first; its entry must stay.
    if (auto it = mByName.find(type.FullName()); it != mByName.end() && it->second == &type) mByName.erase(it);
}

std::vector<const Type*> Assembly::GetTypes() const { return mTypes; }

struct TypeRegistry::Impl {
    // Recursive because Define calls Ensure while holding it.
    mutable std::recursive_mutex mutex;
    // A deque does not move its elements on emplace_back, so references and pointers handed out
    // earlier stay good.
    std::deque<Type> types;
    std::deque<Assembly> assemblies;
    std::unordered_map<std::type_index, Type*> byCppType;
};

TypeRegistry::TypeRegistry() : mImpl(std::make_unique<Impl>()) {
    // Must be the first one added: CoreAssembly returns whatever sits at the front.
    mImpl->assemblies.emplace_back("Corvel.Core");
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

Assembly& TypeRegistry::CoreAssembly() { return mImpl->assemblies.front(); }

Assembly& TypeRegistry::CreateAssembly(std::string name) {
    std::lock_guard lock(mImpl->mutex);
    return mImpl->assemblies.emplace_back(std::move(name));
}

std::vector<const Assembly*> TypeRegistry::LoadedAssemblies() const {
    std::lock_guard lock(mImpl->mutex);
    std::vector<const Assembly*> result;
    for (const auto& assembly : mImpl->assemblies) result.push_back(&assembly);
    return result;
}

const Type* TypeRegistry::Find(std::type_index cppType) const {
    std::lock_guard lock(mImpl->mutex);
    auto it = mImpl->byCppType.find(cppType);
    return it == mImpl->byCppType.end() ? nullptr : it->second;
}

Type& TypeRegistry::Ensure(std::type_index cppType, TypeKind kind) {
    std::lock_guard lock(mImpl->mutex);
    // An existing record is returned as it is, and `kind` is ignored.
    if (auto it = mImpl->byCppType.find(cppType); it != mImpl->byCppType.end()) return *it->second;
    Type& type = mImpl->types.emplace_back(DottedName(cppType), cppType, kind);
    type.mAssembly = &CoreAssembly();
    CoreAssembly().Add(type);
    mImpl->byCppType.emplace(cppType, &type);
    return type;
}

Type& TypeRegistry::Define(std::type_index cppType, TypeKind kind, std::string_view fullName,
                           Assembly& assembly) {
    std::lock_guard lock(mImpl->mutex);
    Type& type = Ensure(cppType, kind);
    // Removal goes before the rename, since Remove looks the entry up by the current full name;
    // the other way round, the old name would stay in the map.
    type.mAssembly->Remove(type);
    if (!fullName.empty()) type.mFullName = std::string(fullName);
    type.mAssembly = &assembly;
    assembly.Add(type);
    return type;
}

}  // namespace Framework

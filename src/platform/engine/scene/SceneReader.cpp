/*
 * Turns the JSON text of a scene into staged object trees in two passes. The first walks the
 * document, makes the objects and components, sets their plain fields and notes the reference
 * fields. The second sets those references, by which time every id has been claimed. A Reader
 * carries the roots, ids and pending references from one pass to the next, and a failure in either
 * pass discards the roots before the exception leaves. Problems found after parsing are reported
 * with the path of the JSON value concerned.
 */
#include "platform/engine/scene/SceneReader.h"

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/SceneAssets.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/World.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <unordered_map>

namespace Engine {

namespace {

using Json = nlohmann::json;

// Bounds the recursion of ReadObject. A root counts as level 1, so 64 nested levels are read and a
// 65th fails.
constexpr int kMaxDepth = 64;

// An exception's message without the JSON library's "[json.exception...] " tag.
std::string Describe(const std::exception& e) {
    std::string_view text = e.what();
    // For example, "[json.exception.type_error.302] type must be number" becomes "type must be
    // number": the tag ends at the first "] ", and both of those characters go with it. Other
    // messages pass unchanged.
    if (text.starts_with("[json.exception.")) {
        const auto end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

// Asks the assemblies in their registry order, so the first one that knows the name wins. Null
// when none does; ReadComponent turns that into a failure with a place.
const Framework::Type* FindType(const std::string& name) {
    for (const Framework::Assembly* assembly : Framework::TypeRegistry::Instance().LoadedAssemblies()) {
        if (const Framework::Type* type = assembly->GetType(name)) return type;
    }
    return nullptr;
}

// Serves a single read: Read doesn't clear the roots, ids and pending references, so a second call
// would mix two documents.
class Reader {
public:
    Reader(std::string_view source, bool asTemplates, SceneAssets* assets)
        : mSource(source), mTemplates(asTemplates), mAssets(assets) {}

    std::vector<SceneObject*> Read(std::string_view text) {
        // Must outlive ResolveReferences, because each pending reference keeps a pointer into this
        // document instead of a copy.
        Json document;
        try {
            document = Json::parse(text.begin(), text.end());
        } catch (const Json::exception& e) {
            // Text that doesn't parse has no place in the document yet, so only the source is put
            // before the parser's message.
            throw Framework::FormatException(fmt::format("{}: {}", mSource, Describe(e)));
        }
        // Spans both passes, since fields are set in both of them.
        const SceneAssets::Reading reading(mAssets);
        try {
            ReadDocument(document);
            ResolveReferences();
        } catch (...) {
            // The roots are enough here: ReadObject hangs a child below its parent before it reads
            // anything more of it, so a half-read tree is reached through its root.
            for (SceneObject* root : mRoots) World::Get().Discard(*root);
            throw;
        }
        return mRoots;
    }

private:
    // Being noreturn lets ReadPlacement end in its catch block without a value to return, and lets
    // callers use a pointer straight after checking it.
    [[noreturn]] void Fail(const std::string& place, std::string_view problem) const {
        throw Framework::FormatException(fmt::format("{}: {}: {}", mSource, place, problem));
    }

    // Makes a misspelt key an error instead of a silently used default. Callers check first that
    // the value is an object, as items() would give list indices as keys.
    void OnlyKeys(const Json& json, const std::string& place, std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : json.items()) {
            bool known = false;
            for (std::string_view name : allowed) known = known || key == name;
            if (!known) Fail(place, fmt::format("unknown key \"{}\"", key));
        }
    }

    // Null means the key is absent. A key written with the value null is present, so "name": null
    // fails its type check and doesn't get the default.
    const Json* Member(const Json& json, const char* key) const {
        auto it = json.find(key);
        return it == json.end() ? nullptr : &*it;
    }

    // Objects and components share one set of ids, so a component can't repeat the id of an object
    // either. A number written as 1.0 is refused, since the parser keeps it as a floating-point
    // value.
    void Claim(const Json& id, Framework::Object& object, const std::string& place) {
        if (!id.is_number_integer()) Fail(place, "an id must be a whole number");
        if (!mIds.emplace(id.get<std::int64_t>(), &object).second) {
            Fail(place, fmt::format("the id {} is used twice", id.get<std::int64_t>()));
        }
    }

    void ReadDocument(const Json& document) {
        if (!document.is_object()) Fail("the top level", "expected an object with \"objects\"");
        OnlyKeys(document, "the top level", {"objects"});
        const Json* objects = Member(document, "objects");
        if (!objects) Fail("the top level", "missing \"objects\"");
        if (!objects->is_array()) Fail("objects", "expected a list");
        for (std::size_t i = 0; i < objects->size(); ++i) {
            ReadObject((*objects)[i], nullptr, fmt::format("objects[{}]", i), 1);
        }
    }

    template <class T>
    T ReadPlacement(const Json& object, const char* key, const std::string& place, T fallback) const {
        const Json* value = Member(object, key);
        if (!value) return fallback;
        // The conversion reports a bad value without knowing where it stands, so the place is
        // added here, as in "objects[0].position".
        try {
            return value->get<T>();
        } catch (const std::exception& e) {
            Fail(place + "." + key, Describe(e));
        }
    }

    void ReadObject(const Json& json, SceneObject* parent, const std::string& place, int depth) {
        // Checked before the object is created, so the level that is too deep leaves nothing to
        // clean up.
        if (depth > kMaxDepth) Fail(place, fmt::format("objects nest deeper than {} levels", kMaxDepth));
        if (!json.is_object()) Fail(place, "expected an object");
        OnlyKeys(json, place, {"id", "name", "active", "position", "rotation", "scale", "components", "children"});
        std::string name = "SceneObject";
        if (const Json* value = Member(json, "name")) {
            if (!value->is_string()) Fail(place + ".name", "expected a text");
            name = value->get<std::string>();
        }
        World& world = World::Get();
        SceneObject& object = world.NewObject(std::move(name), mTemplates, nullptr);
        // Done straight after creation, before any check below can fail; an object neither
        // attached nor listed as a root would be missed by the cleanup in Read.
        if (parent) world.AttachStaged(object, *parent);
        else mRoots.push_back(&object);

        if (const Json* id = Member(json, "id")) Claim(*id, object, place + ".id");
        if (const Json* active = Member(json, "active")) {
            if (!active->is_boolean()) Fail(place + ".active", "expected true or false");
            object.SetActive(active->get<bool>());
        }
        Transform& transform = object.GetTransform();
        transform.SetLocalPosition(ReadPlacement(json, "position", place, Vector3::Zero()));
        transform.SetLocalRotation(ReadPlacement(json, "rotation", place, Quaternion::Identity()));
        transform.SetLocalScale(ReadPlacement(json, "scale", place, Vector3::One()));

        if (const Json* components = Member(json, "components")) {
            if (!components->is_array()) Fail(place + ".components", "expected a list");
            for (std::size_t i = 0; i < components->size(); ++i) {
                ReadComponent((*components)[i], object, fmt::format("{}.components[{}]", place, i));
            }
        }
        if (const Json* children = Member(json, "children")) {
            if (!children->is_array()) Fail(place + ".children", "expected a list");
            for (std::size_t i = 0; i < children->size(); ++i) {
                // The place grows with the nesting, as in "objects[0].children[2]", so a failure
                // deep in the tree still names its exact value.
                ReadObject((*children)[i], &object, fmt::format("{}.children[{}]", place, i), depth + 1);
            }
        }
    }

    void ReadComponent(const Json& json, SceneObject& object, const std::string& place) {
        if (!json.is_object()) Fail(place, "expected an object");
        OnlyKeys(json, place, {"id", "type", "enabled", "fields"});
        const Json* typeName = Member(json, "type");
        if (!typeName) Fail(place, "missing \"type\"");
        if (!typeName->is_string()) Fail(place + ".type", "expected a text");
        const Framework::Type* type = FindType(typeName->get<std::string>());
        if (!type) Fail(place + ".type", fmt::format("unknown component type \"{}\"", typeName->get<std::string>()));
        // An object already has its transform, filled by ReadObject from the placement keys, so a
        // listed one would be a second source for the same values.
        if (type == &Framework::TypeOf<Transform>()) {
            Fail(place + ".type", "the transform is given by the object's position, rotation and scale");
        }
        Component* component = nullptr;
        // Only a refusal of the type gets a place here. Other exceptions pass through as they are
        // and still lead to the cleanup in Read.
        try {
            component = &object.AddComponent(*type);
        } catch (const Framework::ArgumentException& e) {
            Fail(place + ".type", e.what());
        }
        if (const Json* id = Member(json, "id")) Claim(*id, *component, place + ".id");
        if (const Json* enabled = Member(json, "enabled")) {
            if (!enabled->is_boolean()) Fail(place + ".enabled", "expected true or false");
            // Only a Behaviour has an enabled state, so the key is refused for other components
            // even when it says true.
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour) Fail(place + ".enabled", fmt::format("a {} cannot be disabled", type->FullName()));
            behaviour->SetEnabled(enabled->get<bool>());
        }
        const Json* fields = Member(json, "fields");
        if (!fields) return;
        if (!fields->is_object()) Fail(place + ".fields", "expected an object");
        // Given to the setters of plain fields, so one that asks for a reference after all fails
        // with this message. It captures nothing, so one instance serves every read.
        static const Framework::ReferenceResolver kNoReferences = [](const Json&) -> Framework::Object* {
            throw Framework::FormatException("a reference is not a value");
        };
        for (const auto& [key, value] : fields->items()) {
            const std::string fieldPlace = place + ".fields." + key;
            const Framework::FieldInfo* field = FindAuthoredField(*type, key);
            // A field that has metadata but no setter is reported just like an unknown one.
            if (!field || !field->Set) Fail(fieldPlace, fmt::format("{} has no authored field \"{}\"", type->FullName(), key));
            // The target may stand further down in the document and not exist yet, so the setting
            // waits for ResolveReferences.
            if (field->IsReference) {
                mReferences.push_back({component, field, &value, fieldPlace});
                continue;
            }
            try {
                field->Set(*component, value, kNoReferences);
            } catch (const std::exception& e) {
                Fail(fieldPlace, Describe(e));
            }
        }
    }

    void ResolveReferences() {
        // Throws without a place; the catch below adds it. A {"ref": 7} with no such id ends as
        // "...fields.target: no object or component has the id 7".
        const Framework::ReferenceResolver resolve = [this](const Json& reference) -> Framework::Object* {
            const std::int64_t id = ReferenceId(reference);
            auto it = mIds.find(id);
            if (it == mIds.end()) throw Framework::FormatException(fmt::format("no object or component has the id {}", id));
            return it->second;
        };
        for (const auto& pending : mReferences) {
            try {
                pending.field->Set(*pending.component, *pending.value, resolve);
            } catch (const std::exception& e) {
                Fail(pending.place, Describe(e));
            }
        }
    }

    // A reference field still to be set. The value points into the document held by Read, while
    // the place is an owned string because it was built for this entry.
    struct PendingReference {
        Component* component;
        const Framework::FieldInfo* field;
        const Json* value;
        std::string place;
    };

    std::string mSource;
    bool mTemplates;
    // May be null, as it is for templates; asset references are then refused.
    SceneAssets* mAssets;
    // Top-level objects in document order. They are discarded on failure and handed to the caller
    // on success.
    std::vector<SceneObject*> mRoots;
    std::unordered_map<std::int64_t, Framework::Object*> mIds;
    std::vector<PendingReference> mReferences;
};

}  // namespace

// An empty "objects" list is valid and gives an empty result. The roots returned are the caller's
// to place or discard.
std::vector<SceneObject*> SceneReader::ReadObjects(std::string_view text, std::string_view source, bool asTemplates,
                                                   SceneAssets* assets) {
    return Reader(source, asTemplates, assets).Read(text);
}

// Passes no assets, so a template can't name any. The roots can be counted only after a full read,
// so when the count is wrong they already exist and have to be discarded before the throw.
SceneObject& SceneReader::ReadTemplate(std::string_view text, std::string_view source) {
    std::vector<SceneObject*> roots = ReadObjects(text, source, true);
    if (roots.size() == 1) return *roots.front();
    for (SceneObject* root : roots) World::Get().Discard(*root);
    throw Framework::FormatException(
        fmt::format("{}: objects: a template has exactly one root object, not {}", source, roots.size()));
}

}  // namespace Engine

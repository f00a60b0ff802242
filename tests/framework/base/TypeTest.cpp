/*
 * Checks run-time type descriptions, framework exceptions, the pool state of records and
 * type-checked shared objects. The small hierarchy at the top supplies an interface, an abstract
 * class, a class that can be created and one that cannot. Registered types live in a shared
 * registry, so the tests compare Type objects by address. A type is registered first, and is then
 * looked up, created or cast through its description.
 */
#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"

#include <gtest/gtest.h>

namespace TypeTestNs {

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

class GreeterBase : public Framework::Object {
public:
    virtual int Priority() const = 0;
};

// Has two unrelated bases, so its Object part and its IGreeter part may lie at different
// addresses. Going from one to the other takes a real cast, not a reinterpretation.
class Greeter final : public GreeterBase, public IGreeter {
public:
    int Priority() const override { return 3; }
    std::string Greet() const override { return "hello " + received; }
    std::string received;
};

class NoDefault : public Framework::Object {
public:
    // Declaring a constructor suppresses the implicit default one, which is why the type cannot be
    // created from its description.
    explicit NoDefault(int) {}
};

}  // namespace TypeTestNs

namespace Framework {
namespace {

using namespace TypeTestNs;

TEST(TypeTest, RegistrationNamesKindsAndCreation) {
    Type& type = RegisterType<Greeter, GreeterBase, IGreeter>();
    // The method receives a plain Object, and the static_cast does not check it. It is valid only
    // for an object that really is a Greeter.
    type.AddTextMethod("Receive", [](Object& o, std::string_view text) {
        static_cast<Greeter&>(o).received = std::string(text);
    });
    EXPECT_EQ(type.FullName(), "TypeTestNs.Greeter");
    EXPECT_EQ(type.Namespace(), "TypeTestNs");
    EXPECT_EQ(type.Name(), "Greeter");
    EXPECT_TRUE(TypeOf<IGreeter>().IsInterface());
    EXPECT_EQ(TypeOf<GreeterBase>().Kind(), TypeKind::AbstractClass);
    EXPECT_EQ(&TypeOf<Greeter>(), &type);

    EXPECT_TRUE(TypeOf<IGreeter>().IsAssignableFrom(type));
    EXPECT_TRUE(TypeOf<GreeterBase>().IsAssignableFrom(type));
    EXPECT_FALSE(type.IsAssignableFrom(TypeOf<GreeterBase>()));

    auto greeter = CreateInstanceAs<IGreeter>(type);
    ASSERT_TRUE(greeter);
    // A cast across the hierarchy: neither type derives from the other, so it is resolved at run
    // time from the Greeter behind the interface pointer.
    auto* object = dynamic_cast<Object*>(greeter.get());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetType(), &type);
    type.FindTextMethod("Receive")->operator()(*object, "world");
    EXPECT_EQ(greeter->Greet(), "hello world");
    EXPECT_EQ(type.FindTextMethod("Missing"), nullptr);

    auto& core = TypeRegistry::Instance().CoreAssembly();
    EXPECT_EQ(core.GetType("TypeTestNs.Greeter"), &type);
    EXPECT_EQ(core.GetType("typetestns.greeter"), nullptr);  // case-sensitive
}

TEST(TypeTest, TypesWithoutDefaultConstructorCannotBeCreated) {
    EXPECT_FALSE(RegisterType<NoDefault>().CanCreate());
    EXPECT_EQ(TypeOf<NoDefault>().CreateInstance(), nullptr);
}

TEST(TypeTest, ScriptModulesRegisterIntoTheirOwnAssembly) {
    struct ScriptThing : Object {};
    auto& registry = TypeRegistry::Instance();
    auto& module = registry.CreateAssembly("Game.Scripts");
    // The name given here is the one lookups use, and the type goes into the given module only.
    // The core assembly therefore does not find it.
    Type& type = RegisterType<ScriptThing>("Corvel.GameStart", &module);
    type.AddStaticMethod("Start", [](std::span<const std::any>) { return std::any(7); });
    EXPECT_EQ(type.GetAssembly(), &module);
    EXPECT_EQ(module.GetType("Corvel.GameStart"), &type);
    EXPECT_EQ(registry.CoreAssembly().GetType("Corvel.GameStart"), nullptr);
    EXPECT_EQ(std::any_cast<int>((*type.FindStaticMethod("Start"))({})), 7);
    auto loaded = registry.LoadedAssemblies();
    // The core assembly comes first and the newest one last, so creating another assembly after
    // module and before this call would break the second check.
    EXPECT_EQ(loaded.front(), &registry.CoreAssembly());
    EXPECT_EQ(loaded.back(), &module);
}

TEST(ExceptionsTest, KindsNamesNestingAndStack) {
    try {
        try {
            throw KeyNotFoundException("inner");
        } catch (...) {
            // Has to run inside the catch block, where the inner exception is still the current
            // one and can be nested in the new one.
            FrameworkException::ThrowWithInner("outer");
        }
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "outer");
        EXPECT_EQ(ExceptionTypeName(e), "Framework.FrameworkException");
        EXPECT_GT(e.StackTrace().size(), 0u);
        try {
            // Returns normally when nothing is nested, and the failure after it reports that case.
            std::rethrow_if_nested(e);
            ADD_FAILURE();
        } catch (const KeyNotFoundException& inner) {
            EXPECT_STREQ(inner.what(), "inner");
        }
    }
    // An exception from outside the framework still gets a type name, but it has no recorded
    // stack, hence the null pointer.
    std::logic_error foreign("x");
    EXPECT_EQ(ExceptionTypeName(foreign), "std::logic_error");
    EXPECT_EQ(ExceptionStackTrace(foreign), nullptr);
    ArgumentNullException argNull("p");
    EXPECT_NE(dynamic_cast<ArgumentException*>(&argNull), nullptr);
}

struct Record final : IReference {
    int value = 0;
    void Clear() override { value = 0; }
};

TEST(ReferenceTest, StateTransitionsCatchDoubleRelease) {
    Record r;
    EXPECT_EQ(r.PoolState(), ReferenceState::Detached);
    EXPECT_TRUE(ReferenceAccess::Transition(r, ReferenceState::Detached, ReferenceState::InUse));
    EXPECT_TRUE(ReferenceAccess::Transition(r, ReferenceState::InUse, ReferenceState::Free));
    // The record is already Free, so a change that expects InUse is refused. This is how a second
    // release gets noticed.
    EXPECT_FALSE(ReferenceAccess::Transition(r, ReferenceState::InUse, ReferenceState::Free));
}

TEST(ReferenceTest, HandleFailsAfterReleaseAndDestruction) {
    RecordHandle<Record> handle;
    {
        Record r;
        r.value = 5;
        handle = RecordHandle<Record>(&r);
        EXPECT_EQ(handle->value, 5);
        // Moving to the next generation outdates the handles made before, although r itself still
        // exists. The handle made below takes the current generation and is valid again.
        ReferenceAccess::NextGeneration(r);  // released
        EXPECT_FALSE(handle.IsValid());
        EXPECT_THROW(handle.Get(), InvalidOperationException);
        handle = RecordHandle<Record>(&r);
        EXPECT_TRUE(handle.IsValid());
    }
    EXPECT_FALSE(handle.IsValid());  // destroyed: no dangling read
}

}  // namespace
}  // namespace Framework

#include "framework/base/SharedObject.h"

namespace Framework {
namespace {

struct TextAsset {
    std::string text;
};

TEST(SharedObjectTest, TypedAccessChecksTheType) {
    auto asset = SharedObject::Make(std::make_shared<TextAsset>(TextAsset{"hi"}));
    ASSERT_TRUE(asset.As<TextAsset>());
    EXPECT_EQ(asset.As<TextAsset>()->text, "hi");
    EXPECT_EQ(asset.As<std::string>(), nullptr);
    EXPECT_EQ(asset.GetType(), &TypeOf<TextAsset>());

    // Registered here as well, so that this test does not depend on an earlier one having run.
    RegisterType<TypeTestNs::Greeter, TypeTestNs::GreeterBase, TypeTestNs::IGreeter>();
    auto greeter = SharedObject::Make(std::make_shared<TypeTestNs::Greeter>());
    auto asInterface = greeter.As<TypeTestNs::IGreeter>();
    ASSERT_TRUE(asInterface);
    EXPECT_EQ(asInterface.use_count(), greeter.Raw().use_count());  // shares ownership
    EXPECT_TRUE(greeter.Is<TypeTestNs::GreeterBase>());
    EXPECT_FALSE(SharedObject().As<TextAsset>());
}

}  // namespace
}  // namespace Framework

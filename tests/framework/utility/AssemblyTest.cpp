/*
 * Checks type lookup by name against a snapshot of the registered assemblies and a cache of
 * earlier hits. New assemblies are seen by plain names only after RefreshAssemblies, while a name
 * once found keeps its answer. The registry and the cache are shared by the whole process, so each
 * test uses its own classes and names.
 */
#include "framework/base/Exceptions.h"
#include "framework/utility/Assembly.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <algorithm>

using Framework::Testing::MessageOf;

namespace AssemblyTestNs {
class Late : public Framework::Object {};
class Renamed : public Framework::Object {};
class Qualified : public Framework::Object {};
}  // namespace AssemblyTestNs

namespace Framework::Utility {
namespace {

TEST(AssemblyTest, ArgumentChecks) {
    EXPECT_EQ(MessageOf([] { Assembly::GetType(""); }), "Type name is invalid.");
    EXPECT_EQ(MessageOf([] { Assembly::GetTypes(nullptr); }), "Results is invalid.");
}

TEST(AssemblyTest, MissesAreNotCachedSoRefreshFindsLaterModules) {
    // This miss comes first on purpose: if it were remembered, the lookup after the refresh would
    // still give null.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Late"), nullptr);
    Framework::Assembly& script = TypeRegistry::Instance().CreateAssembly("AssemblyTest.ScriptA");
    const Type& late = RegisterType<AssemblyTestNs::Late>("AssemblyTest.Late", &script);
    // Not in the snapshot yet.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Late"), nullptr);
    Assembly::RefreshAssemblies();
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Late"), &late);
    EXPECT_NE(std::find(Assembly::GetAssemblies().begin(), Assembly::GetAssemblies().end(), &script),
              Assembly::GetAssemblies().end());
}

TEST(AssemblyTest, HitsAreAnsweredFromTheCacheForGood) {
    const Type& type = RegisterType<AssemblyTestNs::Renamed>("AssemblyTest.Before");
    // This lookup puts the old name into the cache and has to come before the type is registered
    // under its new name.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Before"), &type);
    RegisterType<AssemblyTestNs::Renamed>("AssemblyTest.After");
    Assembly::RefreshAssemblies();
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Before"), &type);
    // Registering the class again renames the same Type object, so both names lead to one address.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.After"), &type);
}

TEST(AssemblyTest, AssemblyQualifiedNamesAndTypeLists) {
    Framework::Assembly& script = TypeRegistry::Instance().CreateAssembly("AssemblyTest.ScriptB");
    const Type& type = RegisterType<AssemblyTestNs::Qualified>("AssemblyTest.Qualified", &script);
    // Looked up before the refresh, so a name that states its assembly does not wait for the
    // snapshot to be renewed.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Qualified, AssemblyTest.ScriptB"), &type);
    // The type exists but not in the assembly named, and no other assembly is searched in its
    // place.
    EXPECT_EQ(Assembly::GetType("AssemblyTest.Qualified, Corvel.Core"), nullptr);

    Assembly::RefreshAssemblies();
    const auto& all = Assembly::GetTypes();
    EXPECT_NE(std::find(all.begin(), all.end(), &type), all.end());
    // Repeated calls return the same list, not a copy.
    EXPECT_EQ(&Assembly::GetTypes(), &all);
    // Starts with an entry that does not belong, to show that the list is replaced and not added
    // to.
    std::vector<const Type*> mine = {nullptr};
    Assembly::GetTypes(&mine);
    EXPECT_EQ(mine, all);
}

}  // namespace
}  // namespace Framework::Utility

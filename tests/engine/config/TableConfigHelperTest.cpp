/*
 * Runs the table config helpers against a fake asset source, once with binary tables and once with
 * JSON, and checks results, callbacks and released handles. SetUp has a script write both table
 * files, serves them as text assets through the fake, and installs that fake in the asset manager
 * before a helper loads anything. Loads then go from helper to manager to fake, and the outcome
 * comes back as a return value, an exception or a call recorded in Results. A second, plain
 * fixture covers how the config component picks its helper by type name and how built-in text is
 * read.
 */
#include "engine/config/ConfigComponent.h"
#include "engine/config/ResourceFileAdapter.h"
#include "engine/config/TableConfigHelper.h"

#include "engine/config/ItemTable.h"
#include "engine/EngineHostFixture.h"
#include "framework/asset/IAssetManager.h"
#include "framework/config/IConfigManager.h"
#include "framework/utility/Assembly.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/tables/TableTypes.h"

#include "support/Command.h"
#include "support/FakeAssetHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef CORVEL_CONFIG_FIXTURE_SCRIPT
#define CORVEL_CONFIG_FIXTURE_SCRIPT ""
#endif

namespace EngineHostTest {
namespace {

using ConfigTest::ItemTable;
using Framework::FrameworkManager;
using Framework::SharedObject;
using Framework::TypeOf;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::MessageOf;

// Can be registered and named like a helper but does not derive from one, which is what the
// component test needs to reach the rejection.
class NotAConfigHelper : public Framework::Object {};

// What the callbacks received.
struct Results {
    std::vector<std::string> calls;
    std::shared_ptr<ItemTable> table;
    // Keeps a shared pointer to the table, so its rows can still be checked after the load has
    // released its asset handle.
    void Success(std::string_view package, std::string_view asset, const SharedObject& data) {
        calls.push_back("success " + std::string(package) + "/" + std::string(asset));
        table = data.As<ItemTable>();
    }
    void Failure(std::string_view package, std::string_view asset, std::string_view error) {
        calls.push_back("failure " + std::string(package) + "/" + std::string(asset) + ": " + std::string(error));
    }
    // Both delegates are bound to this object, so it must stay at its address until the load has
    // finished or been dropped.
    Framework::Config::IConfigHelper::SuccessCallback OnSuccess() { return Framework::MakeDelegate<&Results::Success>(this); }
    Framework::Config::IConfigHelper::FailureCallback OnFailure() { return Framework::MakeDelegate<&Results::Failure>(this); }
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    // Binary mode and the stream buffer iterators pass each byte through unchanged, including
    // whitespace and line ends. A file that can't be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TableConfigHelperTest : public EngineHostFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        // SetUp runs for each test, but a static local is initialised once per process, so the
        // types are registered a single time.
        static const bool registered = [] {
            Framework::RegisterType<ItemTable>("ConfigTest.ItemTable");
            Tables::TableTypes::Register<ItemTable>();
            Framework::RegisterType<NotAConfigHelper>("ConfigTest.NotAConfigHelper");
            return true;
        }();
        (void)registered;
        // The script gets the test's own folder as its argument and must leave items.bytes and
        // items.json there, because the Add calls below read them.
        const auto made = Framework::Testing::RunCommand("/usr/bin/python3 '" + std::string(CORVEL_CONFIG_FIXTURE_SCRIPT) +
                                                        "' '" + folder.Path().string() + "'");
        ASSERT_EQ(made.status, 0);
        assets = std::make_shared<FakeAssetHelper>();
        Add("items", Binary() ? "items.bytes" : "items.json");
        // The broken asset is the intact file of the other form, so the binary helper is handed
        // JSON text and the JSON helper is handed binary data.
        Add("broken", Binary() ? "items.json" : "items.bytes");
        auto* manager = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        manager->Init(assets, std::make_shared<Framework::Testing::FakePackageHelper>(),
                      Framework::Asset::PlayMode::EditorSimulateMode, "");
        if (Binary()) {
            helper = std::make_unique<EngineFramework::BinaryTableConfigHelper>();
        } else {
            helper = std::make_unique<EngineFramework::JsonTableConfigHelper>();
        }
    }
    void TearDown() override {
        // The helper goes first, while the engine host it works with is still up.
        helper.reset();
        EngineHostFixture::TearDown();
    }

    static bool Binary() { return GetParam(); }
    void Add(const std::string& asset, const std::string& file) {
        assets->Add("cfg", asset, SharedObject::Make(std::make_shared<Engine::TextAsset>(asset, ReadBytes(folder / file))));
    }
    static void ExpectRows(const ItemTable& table) {
        // A fatal check, because the lines below index up to rows[2]. It only leaves this
        // function, not the calling test.
        ASSERT_EQ(table.rows.size(), 3u);
        EXPECT_EQ(table.rows[0].name, "sword");
        // 12.5 and 0.75 have exact float values, so plain equality holds for both stored forms.
        EXPECT_EQ(table.rows[0].price, 12.5f);
        EXPECT_FALSE(table.rows[0].stackable);
        EXPECT_EQ(table.rows[1].price, 0.75f);
        EXPECT_EQ(table.rows[2].id, 3);
        // The literal is split because a hex escape takes as many hex digits as follow it, and the
        // c of "cu" would be read as part of \xA9.
        EXPECT_EQ(table.rows[2].name, "\xC3\xA9" "cu");
        EXPECT_TRUE(table.rows[2].stackable);
    }

    std::shared_ptr<FakeAssetHelper> assets;
    std::unique_ptr<EngineFramework::TableConfigHelper> helper;
    Results results;
};

TEST_P(TableConfigHelperTest, SynchronousLoadBuildsTheTableAndReleasesTheAsset) {
    auto table = helper->LoadConfig(TypeOf<ItemTable>(), "cfg", "items").As<ItemTable>();
    ASSERT_NE(table, nullptr);
    ExpectRows(*table);
    // The table is still held here, so a count of zero shows that it does not depend on the asset
    // it was read from.
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_P(TableConfigHelperTest, SynchronousFailuresRaiseAndReleaseTheHandle) {
    // The handle's own error, as a FrameworkException.
    const std::string missing = MessageOf([&] { helper->LoadConfig(TypeOf<ItemTable>(), "cfg", "missing"); });
    EXPECT_NE(missing, "no exception");
    EXPECT_FALSE(missing.empty());
    // The two parsers may throw different types, so any std::exception counts and only the fact
    // that one was thrown is checked.
    EXPECT_NE(MessageOf<std::exception>([&] { helper->LoadConfig(TypeOf<ItemTable>(), "cfg", "broken"); }),
              "no exception");
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_P(TableConfigHelperTest, AsynchronousLoadCallsSuccessOnceEvenWhenDoneAtOnce) {
    for (FakeCompletion mode : {FakeCompletion::AtOnce, FakeCompletion::NextFrame}) {
        assets->SetCompletion(mode);
        // Assigning in place clears the calls and the table of the previous mode while the object
        // keeps its address.
        results = {};
        helper->LoadConfigAsync(TypeOf<ItemTable>(), "cfg", "items", results.OnSuccess(), results.OnFailure());
        // In the AtOnce mode the callback has already run by now, and this extra frame must not
        // bring a second one.
        assets->NextFrame();
        ASSERT_THAT(results.calls, ::testing::ElementsAre("success cfg/items"));
        ExpectRows(*results.table);
        EXPECT_EQ(assets->LiveHandles(), 0);
    }
}

TEST_P(TableConfigHelperTest, NullSuccessStillBuildsAndReleases) {
    assets->SetCompletion(FakeCompletion::NextFrame);
    helper->LoadConfigAsync(TypeOf<ItemTable>(), "cfg", "items", {}, results.OnFailure());
    // One live handle shows that the load is still pending, so the zero after the frame comes from
    // its completion.
    EXPECT_EQ(assets->LiveHandles(), 1);
    assets->NextFrame();
    EXPECT_THAT(results.calls, ::testing::IsEmpty());
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_P(TableConfigHelperTest, AsynchronousFailuresReachFailureOnceWithTheirText) {
    helper->LoadConfigAsync(TypeOf<ItemTable>(), "cfg", "missing", results.OnSuccess(), results.OnFailure());
    helper->LoadConfigAsync(TypeOf<ItemTable>(), "cfg", "broken", results.OnSuccess(), results.OnFailure());
    // No frame is run before this check: both failures must have arrived during the calls
    // themselves, in call order.
    ASSERT_EQ(results.calls.size(), 2u);
    EXPECT_THAT(results.calls[0], ::testing::StartsWith("failure cfg/missing: "));
    // Being longer than the bare prefix means that some error text follows it.
    EXPECT_GT(results.calls[0].size(), std::string("failure cfg/missing: ").size());
    EXPECT_THAT(results.calls[1], ::testing::StartsWith("failure cfg/broken: "));
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_P(TableConfigHelperTest, DestroyDropsPendingLoadsAndTheNextLoadFindsTheManagerAgain) {
    assets->SetCompletion(FakeCompletion::NextFrame);
    helper->LoadConfigAsync(TypeOf<ItemTable>(), "cfg", "items", results.OnSuccess(), results.OnFailure());
    helper->Destroy();
    // Destroy must give the handle back at once rather than wait for the pending load to complete.
    EXPECT_EQ(assets->LiveHandles(), 0);
    assets->NextFrame();
    EXPECT_THAT(results.calls, ::testing::IsEmpty());
    assets->SetCompletion(FakeCompletion::AtOnce);
    EXPECT_NE(helper->LoadConfig(TypeOf<ItemTable>(), "cfg", "items").As<ItemTable>(), nullptr);
}

// Bool() yields false and then true, and the lambda turns these into the name suffixes Json and
// Binary.
INSTANTIATE_TEST_SUITE_P(BothForms, TableConfigHelperTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Binary" : "Json"; });

class ConfigComponentTest : public EngineHostFixture {};

TEST_F(ConfigComponentTest, InstallsTheNamedHelperOrRejectsOneThatIsNoHelper) {
    EngineFramework::ConfigComponent component;
    component.SetConfigHelperTypeName("EngineFramework.JsonTableConfigHelper");
    EXPECT_NO_THROW(component.OnInit());
    component.SetConfigHelperTypeName("ConfigTest.NotAConfigHelper");
    // This fixture does not run the registration in the SetUp above, so the type is registered
    // here, before OnInit has to create it by name.
    Framework::RegisterType<NotAConfigHelper>("ConfigTest.NotAConfigHelper");
    EXPECT_EQ(MessageOf([&] { component.OnInit(); }), "Create ConfigHelper failed.");
}

TEST_F(ConfigComponentTest, ResourceFileAdapterReadsBuiltInTextOrEmpty) {
    std::filesystem::create_directories(folder / "res" / "Config");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // adapter reads it. The lookup below leaves out the .txt extension.
    std::ofstream(folder / "res" / "Config" / "hello.txt") << "hi there";
    Engine::BuiltinResources::SetRoot(folder / "res");
    EngineFramework::ResourceFileAdapter adapter;
    EXPECT_EQ(adapter.ReadFile("Config/hello"), "hi there");
    EXPECT_EQ(adapter.ReadFile("Config/none"), "");
}

}  // namespace
}  // namespace EngineHostTest

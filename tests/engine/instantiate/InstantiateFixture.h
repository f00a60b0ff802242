/*
 * Builds a small package of templates, opens it through the asset manager and gives the suites a
 * clock they move by hand. SetUp resets the process-wide switches and the tracker before anything
 * loads, and TearDown restores or clears them, so tests do not affect one another. Frame moves
 * time, the engine and the tracker together, while starting the queue and calling its Update stay
 * with each suite.
 */
#pragma once

// Templates packed by corvel-pack and loaded through the asset manager over
// the real package library, on a manual clock that a template's component
// moves when a copy wakes, so a copy "takes" its authored milliseconds.
#include "platform/packages/PackageFixture.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/asset/BundleAssetHelper.h"
#include "engine/asset/SceneObjectRef.h"
#include "engine/instantiate/AssetManagerExtension.h"
#include "engine/instantiate/InstantiateQueue.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Clock.h"
#include "framework/module/FrameworkManager.h"
#include "framework/objectpool/IObjectPoolManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/scene/Field.h"

#include <chrono>

namespace InstantiateTest {

class SlowWake : public Engine::Behaviour {
public:
    // Static because the engine creates the components and the fixture cannot hand each one a
    // clock. It is null outside a test, and Awake then leaves time alone.
    static inline Framework::ManualClock* clock = nullptr;
    int mMilliseconds = 0;

    static void Register() {
        // The static local runs the registration once per process, however many tests call SetUp.
        static const bool done = [] {
            Framework::RegisterType<SlowWake, Engine::Behaviour>("InstantiateTest.SlowWake")
                .AddField(Engine::Field<&SlowWake::mMilliseconds>("mMilliseconds"));
            return true;
        }();
        (void)done;
    }

protected:
    void Awake() override {
        // Three copies authored with 4 ms move the clock by 12 ms in all, without any real
        // waiting.
        if (clock != nullptr) clock->Advance(std::chrono::milliseconds(mMilliseconds));
    }
};

class InstantiateFixture : public Testing::PackageFixture {
protected:
    static constexpr const char* kTemplates = R"({
      "package": "Fixture", "version": "3.0.0", "storedForm": "plain",
      "bundles": [
        {"name": "templates", "builtin": true, "assets": [
          {"location": "Templates/four", "kind": "template", "file": "four.json"},
          {"location": "Templates/two", "kind": "template", "file": "two.json"},
          {"location": "Templates/plain", "kind": "template", "file": "plain.json"},
          {"location": "Text/hello", "kind": "text", "file": "hello.txt"}]}
      ]})";

    static std::string Slow(const char* name, int milliseconds) {
        // The name goes into the JSON unescaped, so it must not contain quotes or backslashes. The
        // type string has to match the one used in Register.
        return std::string(R"({"objects": [{"id": 1, "name": ")") + name +
               R"(", "components": [{"id": 2, "type": "InstantiateTest.SlowWake", "fields": {"mMilliseconds": )" +
               std::to_string(milliseconds) + "}}]}]}";
    }

    void SetUp() override {
        PackageFixture::SetUp();
        EngineFramework::RegisterEngineFrameworkTypes();
        SlowWake::Register();
        SlowWake::clock = &clock;
        EngineFramework::SceneObjectRef::CleanUp();
        // Off here, so copies are made within the call that serves them; the asynchronous suite
        // turns it on after this SetUp.
        EngineFramework::AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = false;
        mFolder.Write("source/Fixture/four.json", Slow("Four", 4));
        mFolder.Write("source/Fixture/two.json", Slow("Two", 2));
        mFolder.Write("source/Fixture/plain.json", R"({"objects": [{"id": 1, "name": "Plain"}]})");
        mDescription = kTemplates;
        Build();
        assets = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        assets->Init(std::make_shared<EngineFramework::BundleAssetHelper>(),
                     std::make_shared<EngineFramework::BundlePackageHelper>(),
                     Framework::Asset::PlayMode::OfflinePlayMode, "https://unused.invalid");
        auto op = assets->InitPackage("Fixture");
        // Opening the package takes engine frames. RunFrame is used directly, so the manual clock
        // is not advanced by the wait.
        ASSERT_TRUE(Testing::WaitUntil([&] { return op->IsDone(); }, [] { Engine::RunFrame(); }));
        ASSERT_EQ(op->Error(), "");
    }

    void TearDown() override {
        // The queue goes first, while the asset manager behind its loads still exists. Tests that
        // destroyed it themselves make this a second call, which is fine.
        queue.Destroy();
        EngineFramework::AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = true;
        Framework::FrameworkManager::Shutdown();
        EngineFramework::SceneObjectRef::CleanUp();
        // The clock is a member of this fixture, so the static pointer would otherwise outlive it.
        SlowWake::clock = nullptr;
        PackageFixture::TearDown();
        // The package fixture silences the console and leaves it so.
        Engine::Console::SetEcho(true);
    }

    // A frame of the engine and the tracker, without the queue.
    void Frame() {
        clock.Advance(std::chrono::milliseconds(16));
        Engine::RunFrame();
        // Ticking after the engine lets the tracker notice copies that died in this same frame.
        EngineFramework::SceneObjectRef::Tick();
    }
    template <class Done>
    bool FramesUntil(Done&& done) {
        return Testing::WaitUntil(std::forward<Done>(done), [this] { Frame(); });
    }

    Framework::ManualClock clock;
    // Declared after the clock it installs, so it is destroyed first and never leaves a dead clock
    // in place.
    Framework::ScopedClock installed{clock};
    Framework::Asset::IAssetManager* assets = nullptr;
    EngineFramework::InstantiateQueue queue;
};

}  // namespace InstantiateTest

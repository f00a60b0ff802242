/*
 * Checks how AssetComponent turns fields authored in a scene into a working asset manager, and
 * that its update drives the tracker of asset references. FromScene serves a one-object scene as
 * JSON, loads it and returns the component, so the fields take the same way as in a start scene. A
 * test then calls OnInit and gets the manager from FrameworkManager. Problems show up either as
 * exceptions from OnInit or a load, or as error entries that the recording log helper keeps.
 */
#include "engine/components/AssetComponent.h"

#include "engine/EngineHostFixture.h"
#include "engine/asset/SceneObjectRef.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/runtime/ContentPackages.h"

#include "support/Command.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace EngineHostTest {
namespace {

using Framework::FrameworkManager;
using Framework::Asset::IAssetManager;
using Framework::Testing::MessageOf;

// Can be found by its registered name but is neither an asset helper nor a decryption service, so
// it reaches the checks that come after the type lookup.
class NotAnAssetHelper : public Framework::Object {};

class AssetComponentTest : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        // A function-local static runs its initialiser once per process, so the name is not
        // registered again for each test.
        static const bool registered = [] {
            Framework::RegisterType<NotAnAssetHelper>("EngineHostTest.NotAnAssetHelper");
            return true;
        }();
        (void)registered;
        mLog = std::make_shared<Framework::Testing::RecordingLogHelper>();
        Framework::Log::Destroy();
        Framework::Log::AddLogHelper(mLog);
    }
    void TearDown() override {
        // Tracked references hold asset handles that come from the packages, so they are dropped
        // before the packages are destroyed. The host goes last.
        EngineFramework::SceneObjectRef::CleanUp();
        Packages::ContentPackages::Destroy();
        Framework::Log::Destroy();
        EngineHostFixture::TearDown();
    }

    // The component as a start scene authors it.
    EngineFramework::AssetComponent& FromScene(const nlohmann::json& fields, const std::string& objectName = "Framework") {
        // In a JSON initialiser, a list of name and value pairs becomes an object and other lists
        // become arrays. The extra braces therefore make arrays that hold a single object and a
        // single component.
        const nlohmann::json scene = {
            {"objects", {{{"id", 1}, {"name", objectName},
                          {"components", {{{"id", 2}, {"type", "EngineFramework.AssetComponent"}, {"fields", fields}}}}}}}};
        // The source outlives this call, so it keeps its own copies of the text and the name. It
        // answers nullopt for other names, which lets the sources of several calls stand side by
        // side.
        Engine::Scenes::AddSource([text = scene.dump(), objectName](std::string_view name) -> std::optional<std::string> {
            if (name == objectName) return text;
            return std::nullopt;
        });
        // Additive loading keeps the scenes of earlier calls. As the object is then looked up by
        // name, each call within one test needs a name of its own.
        Engine::Scenes::LoadScene(objectName, Engine::LoadSceneMode::Additive);
        Engine::RunFrame();
        auto* object = Engine::SceneObject::Find(objectName);
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<EngineFramework::AssetComponent>();
    }

    // Error messages in the order they were logged; warnings and lower levels are left out.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& e : mLog->Entries()) {
            if (e.level == Framework::LogLevel::Error) errors.push_back(e.message);
        }
        return errors;
    }

    std::shared_ptr<Framework::Testing::RecordingLogHelper> mLog;
};

TEST_F(AssetComponentTest, AuthoredFieldsReachTheManager) {
    auto& component = FromScene({{"mPlayMode", 1}, {"mHostServerUrl", "https://content.invalid"}, {"mRevision", "r42"}});
    EXPECT_EQ(component.PlayMode(), Framework::Asset::PlayMode::OfflinePlayMode);
    EXPECT_EQ(component.Revision(), "r42");
    component.OnInit();
    auto* manager = FrameworkManager::GetManager<IAssetManager>();
    ASSERT_NE(manager, nullptr);
    std::string name;
    EXPECT_FALSE(manager->GetDefaultPackageName(name));  // the package helper answers: no package yet
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetComponentTest, WithoutAPackageHelperNameOnlyLoadsRaise) {
    // The empty name has to be authored: with the field left out, as in the test before, the
    // component still supplies a package helper.
    auto& component = FromScene({{"mPlayMode", 1}, {"mPackageHelperTypeName", ""}});
    component.OnInit();
    auto* manager = FrameworkManager::GetManager<IAssetManager>();
    // A load by location alone has to ask the package helper for the package, so it raises when
    // there is none.
    EXPECT_EQ(MessageOf([&] { manager->LoadAssetSync(Framework::TypeOf<Engine::TextAsset>(), "Text/hello"); }),
              "PackageHelper is invalid.");
}

TEST_F(AssetComponentTest, AHelperTypeThatIsNoAssetHelperStopsTheStartUp) {
    // Here the type is found but is of the wrong kind, which OnInit reports itself. In the second
    // scene the name belongs to no type, and the failed lookup raises an ArgumentException.
    auto& component = FromScene({{"mAssetHelperTypeName", "EngineHostTest.NotAnAssetHelper"}});
    EXPECT_EQ(MessageOf([&] { component.OnInit(); }), "Create AssetHelper failed.");
    auto& unknown = FromScene({{"mAssetHelperTypeName", "EngineHostTest.Nothing"}}, "Second");
    EXPECT_THROW(unknown.OnInit(), Framework::ArgumentException);
}

TEST_F(AssetComponentTest, DecryptionNamesThatGiveNoServiceAreLoggedAsErrors) {
    FromScene({{"mPlayMode", 1}}).OnInit();
    EXPECT_TRUE(Errors().empty());  // empty: no service, nothing to say
    // Each OnInit starts with an empty registry. The log is not cleared in between, so the final
    // check sees the errors of all three starts together.
    FrameworkManager::Shutdown();
    FromScene({{"mPlayMode", 1}, {"mDecryptionHelperTypeName", "EngineFramework.NoSuchDecryption"}}, "Second").OnInit();
    FrameworkManager::Shutdown();
    FromScene({{"mPlayMode", 1}, {"mDecryptionHelperTypeName", "EngineHostTest.NotAnAssetHelper"}}, "Third").OnInit();
    // An unusable decryption name does not stop the start-up as a wrong asset helper does: both
    // calls return, and each leaves one error.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "AssetComponent: the decryption service type EngineFramework.NoSuchDecryption names no type; no "
                            "decryption service is used.",
                            "AssetComponent: EngineHostTest.NotAnAssetHelper is no decryption service; no decryption service is "
                            "used."}));
}

// A copy made from a package's template: once the engine destroys it, the
// component's next frame releases the template's handle.
TEST_F(AssetComponentTest, TheTrackerIsTickedEveryFrame) {
    const auto source = folder / "source";
    folder.Write("source/panel.json", R"({"objects": [{"id": 1, "name": "Panel"}]})");
    folder.Write("source/description.json", R"({"package": "Main", "version": "1", "bundles": [{"name": "ui", "builtin": true,
        "assets": [{"location": "UI/panel", "kind": "template", "file": "panel.json"}]}]})");
    const auto built = Framework::Testing::RunCommand(std::string(CORVEL_PACK_TOOL) + " --source '" + source.string() +
                                                      "' --description '" + (source / "description.json").string() +
                                                      "' --out '" + (folder / "out").string() + "' 2>&1");
    ASSERT_EQ(built.status, 0) << built.output;
    Engine::ApplicationInfo info;
    // The packer puts bundles marked builtin below out/builtin, in a folder named after the
    // package, so the streaming assets path must end one level above "Main".
    info.streamingAssetsPath = (folder / "out" / "builtin").string();
    Engine::Application::Configure(info);

    FromScene({{"mPlayMode", 1}}).OnInit();
    auto* manager = FrameworkManager::GetManager<IAssetManager>();
    auto op = manager->InitPackage("Main");
    // InitPackage finishes over several frames, so frames are run while waiting; an empty error
    // text then means success.
    ASSERT_TRUE(Testing::WaitUntil([&] { return op->IsDone(); }, [] { Engine::RunFrame(); }));
    ASSERT_EQ(op->Error(), "");
    auto handle = manager->LoadAssetSync<Engine::SceneObject>("Main", "UI/panel");
    ASSERT_NE(handle.AssetObject(), nullptr);
    auto& copy = Engine::Instantiate(*handle.AssetObject());
    // Ties the handle to the copy, so that the template stays referenced for as long as the copy
    // lives.
    EngineFramework::SceneObjectRef::Init(copy, handle);
    EXPECT_EQ(EngineFramework::SceneObjectRef::TrackedCount(), 1u);
    Engine::Destroy(&copy);
    Engine::RunFrame();  // destroyed at the end of this frame
    Engine::RunFrame();  // the component's update finds it gone
    EXPECT_EQ(EngineFramework::SceneObjectRef::TrackedCount(), 0u);
    // The local handle variable still exists here, so this shows that the asset was released
    // through the tracker and not by the variable going out of scope.
    EXPECT_FALSE(handle->IsReferenced());
}

}  // namespace
}  // namespace EngineHostTest

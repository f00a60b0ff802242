// The scene manager over packages that corvel-pack built, loaded by the
// real library, with the engine-side helper and component.
#include "platform/packages/PackageFixture.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/asset/BundleAssetHelper.h"
#include "engine/scene/SceneCameraSync.h"
#include "engine/scene/SceneComponent.h"
#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/scene/ISceneManager.h"
#include "framework/utility/Assembly.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Scenes.h"

#include "support/Throws.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using Framework::FrameworkManager;
using Framework::Scene::ISceneManager;
using Framework::Scene::LoadSceneMode;
using Framework::Testing::MessageOf;

// Can be created by its registered name but does not derive from a scene helper, which is the case
// the component has to reject.
class NotASceneHelper : public Framework::Object {};

class SceneEngineTest : public Testing::PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        EngineFramework::RegisterEngineFrameworkTypes();
        // SetUp runs before each test of this fixture, but a function-local static is initialised
        // once per process, so the name is registered a single time.
        static const bool registered = [] {
            Framework::RegisterType<NotASceneHelper>("SceneEngineTest.NotASceneHelper");
            return true;
        }();
        (void)registered;
    }
    void TearDown() override {
        // The managers are shut down before the base fixture is torn down, the reverse of the
        // order in which they were set up.
        FrameworkManager::Shutdown();
        PackageFixture::TearDown();
    }


    // Brings up the asset manager with the built package, and then the scene manager. It is called
    // by the tests rather than by SetUp because the rejection test needs no running managers. The
    // order matters: the package must be ready before a scene is requested from it.
    ISceneManager& Start() {
        Build("plain", false, "Fixture");
        auto* assets = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        assets->Init(std::make_shared<EngineFramework::BundleAssetHelper>(),
                     std::make_shared<EngineFramework::BundlePackageHelper>(),
                     Framework::Asset::PlayMode::OfflinePlayMode, "https://unused.invalid");
        auto op = assets->InitPackage("Fixture");
        // The asset manager is driven by engine frames alone here, as Frame() is meant for the
        // time after InitDone. EXPECT is used because ASSERT returns without a value, which a
        // function returning a reference cannot do.
        EXPECT_TRUE(Testing::WaitUntil([&] { return op->IsDone(); }, [] { Engine::RunFrame(); }));
        // The component is a local and is gone when this function returns, whereas the scene
        // manager it set up stays in use until Shutdown.
        EngineFramework::SceneComponent component;
        component.OnInit();
        FrameworkManager::InitDone();
        return *FrameworkManager::GetManager<ISceneManager>();
    }

    // Advances the framework managers first and the engine second, so waiting on a scene load
    // moves both sides forward.
    static void Frame() {
        FrameworkManager::Update(0.016f, 0.016f, 0);
        Engine::RunFrame();
    }
};

TEST_F(SceneEngineTest, ASuspendedAdditiveSceneIsActivatedWhenItStarts) {
    ISceneManager& scenes = Start();
    auto one = scenes.LoadSceneAsync("Fixture", "Scenes/one", LoadSceneMode::Single, false, {});
    ASSERT_TRUE(Testing::WaitUntil([&] { return one->IsDone(); }, &Frame));
    EXPECT_EQ(one->Error(), "");
    EXPECT_TRUE(scenes.IsLoaded("Scenes/one"));
    EXPECT_EQ(Engine::Scenes::GetActiveScene().Name(), "Scenes/one");

    // The true argument asks for a suspended load: the operation reaches a point where it can be
    // released, but the scene does not count as loaded and IsDone is not expected until UnSuspend
    // is called.
    auto two = scenes.LoadSceneAsync("Fixture", "Scenes/two", LoadSceneMode::Addtive, true, {});
    ASSERT_TRUE(Testing::WaitUntil([&] { return two->CanUnSuppended(); }, &Frame));
    EXPECT_FALSE(scenes.IsLoaded("Scenes/two"));
    EXPECT_TRUE(scenes.UnSuspend("Scenes/two"));
    ASSERT_TRUE(Testing::WaitUntil([&] { return two->IsDone(); }, &Frame));
    EXPECT_EQ(Engine::Scenes::GetActiveScene().Name(), "Scenes/two");

    // Releasing the operation unloads its scene over the following frames, so a few are run before
    // looking. The scene loaded first must remain.
    two->Release();
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(Engine::Scenes::LoadedScenes().size(), 1u);
    EXPECT_EQ(Engine::Scenes::LoadedScenes()[0].Name(), "Scenes/one");
    one->Release();
}

TEST_F(SceneEngineTest, AnUnknownSceneEndsWithAnError) {
    ISceneManager& scenes = Start();
    auto ghost = scenes.LoadSceneAsync("Fixture", "Scenes/ghost", LoadSceneMode::Addtive, false, {});
    // A scene that cannot be found must still finish its operation, or a caller waiting on IsDone
    // would hang. Its entry stays listed with the Error status until it is released.
    ASSERT_TRUE(Testing::WaitUntil([&] { return ghost->IsDone(); }, &Frame));
    EXPECT_NE(ghost->Error(), "");
    EXPECT_EQ(scenes.GetAllLoadedSceneInfo().at(0).Status(), Framework::Scene::SceneStatus::Error);
    ghost->Release();
}

TEST_F(SceneEngineTest, TheComponentRejectsAHelperTypeThatIsNoSceneHelper) {
    const Framework::Type* type = Framework::Utility::Assembly::GetType("EngineFramework.SceneComponent");
    ASSERT_NE(type, nullptr);
    auto component = Framework::CreateInstanceAs<EngineFramework::SceneComponent>(*type);
    // The field is set by its name through the type information, as authored data would do it. The
    // name resolves to a real type, so the failure comes from the type being unsuitable, not from
    // a failed lookup.
    type->FindField("mSceneHelperTypeName")->Set(*component, "SceneEngineTest.NotASceneHelper", {});
    EXPECT_EQ(MessageOf([&] { component->OnInit(); }), "Create ScenetHelper failed.");
}

class SceneCameraSyncTest : public Testing::PackageFixture {};

// The sync component sits on the same object as the source camera, while the target belongs to
// another object.
TEST_F(SceneCameraSyncTest, CopiesOnlyWhatIsNotApproximatelyEqual) {
    auto& object = Engine::SceneObject::Create("cameras");
    auto& src = object.AddComponent<Engine::Camera>();
    auto& dst = Engine::SceneObject::Create("copy").AddComponent<Engine::Camera>();
    auto& sync = object.AddComponent<EngineFramework::SceneCameraSync>();
    sync.SetCameras(&src, &dst);

    // Near zero the tolerance is a fixed eight times the smallest denormal, with the limit itself
    // excluded: 7 steps pass and 8 do not. At 1000 a difference of 0.0005 passes and 0.01 fails,
    // so the tolerance grows with the size of the values.
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE(EngineFramework::SceneCameraSync::Approximately(0, 7 * tiny));
    EXPECT_FALSE(EngineFramework::SceneCameraSync::Approximately(0, 8 * tiny));
    EXPECT_TRUE(EngineFramework::SceneCameraSync::Approximately(1000, 1000.0005f));
    EXPECT_FALSE(EngineFramework::SceneCameraSync::Approximately(1000, 1000.01f));

    // A difference below the tolerance stays where it is.
    dst.SetFarClipPlane(1000.0005f);
    src.SetFieldOfView(45);
    src.SetNearClipPlane(0.5f);
    // With false, a value is copied when it differs by more than the tolerance. The source's far
    // plane is 1000, too close to 1000.0005 to count as a change.
    sync.SyncCamera(false);
    EXPECT_EQ(dst.FarClipPlane(), 1000.0005f);
    EXPECT_EQ(dst.FieldOfView(), 45);
    EXPECT_EQ(dst.NearClipPlane(), 0.5f);

    src.SetOrthographic(true);
    src.SetOrthographicSize(8);
    src.SetFieldOfView(30);
    // There is no explicit call this time; running an engine frame has to trigger the
    // synchronisation by itself.
    Engine::RunFrame();
    EXPECT_TRUE(dst.Orthographic());
    EXPECT_EQ(dst.OrthographicSize(), 8);
    EXPECT_EQ(dst.FieldOfView(), 45);  // not read for an orthographic source

    // With true the comparison is bypassed, so even the tiny difference in the far plane is
    // overwritten.
    sync.SyncCamera(true);
    EXPECT_EQ(dst.FarClipPlane(), 1000);
}

}  // namespace

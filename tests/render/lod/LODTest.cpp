/*
 * Checks how the scene picks a level of detail and what it then shows, hides or loads. The first
 * group moves the camera or sets levels and masks, runs frames and looks at renderers and meshes.
 * The second group registers mesh filters with CRScene, whose static cache loads meshes through
 * the real asset manager over a fake helper, so a test decides when a load finishes and can count
 * the open handles. Levels, flags and caches are static members of CRScene and therefore outlive a
 * single scene object.
 */
#include "framework/FrameworkTypes.h"
#include "framework/asset/IAssetManager.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/ParticleSystem.h"
#include "platform/engine/object/SkinnedMeshRenderer.h"
#include "platform/ui/graphics/Graphic.h"
#include "render/lod/AssetMgr.h"
#include "render/lod/LODComponents.h"
#include "render/scene/SceneFixture.h"
#include "support/FakeAssetHelper.h"
#include "support/RecordingLogHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {
namespace {

using Framework::FrameworkManager;
using Framework::Testing::FakeAssetHelper;
using Framework::Testing::FakeCompletion;
using Framework::Testing::FakePackageHelper;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<Engine::Mesh> NewMesh(const std::string& name) { return std::make_shared<Engine::Mesh>(name); }

std::string ShownName(const Engine::MeshFilter& filter) {
    return filter.SharedMesh() ? filter.SharedMesh()->Name() : "none";
}

// Level-of-detail tests without an asset manager.
class LODTest : public Testing::SceneFixture {
protected:
    // The renderer starts with a mesh that is not in the list, so a kept mesh can be told from a
    // chosen one. The list is cleared first to make the number in a mesh name equal its index.
    // Activation comes last, because it registers the component under the name of mesh 0.
    Engine::SkinnedMeshRenderer& NewSkinned(const std::string& name, bool pawn, int meshCount) {
        Engine::SceneObject& object = Engine::SceneObject::Create(name);
        object.SetActive(false);
        auto& renderer = object.AddComponent<Engine::SkinnedMeshRenderer>();
        renderer.SetSharedMesh(NewMesh(name + "-start"));
        auto& lod = object.AddComponent<SkinnedMeshLOD>();
        lod.bPawn = pawn;
        lod.LODMeshes.clear();
        for (int i = 0; i < meshCount; ++i) lod.LODMeshes.push_back(NewMesh(name + "-" + std::to_string(i)));
        object.SetActive(true);
        return renderer;
    }
};

TEST_F(LODTest, CameraHeightPicksTheFirstSettingAboveTheCamera) {
    struct Case {
        float y;
        int index;
    };
    // A limit is exclusive: 19.9 still takes the first setting, while exactly 20 moves on to the
    // second. Heights 150 and 500 share index 2, and a camera below the ground takes index 0.
    const Case cases[] = {{19.9f, 0}, {20, 1}, {59, 1}, {150, 2}, {500, 2}, {-10, 0}};
    // The last argument asks for the camera-height controller, which is dereferenced below.
    CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
    Enable(scene);
    CRLODCtrWithCameraHeight& lod = *scene.LODWithCameraHeight();
    for (const Case& c : cases) {
        mainCamera->GetTransform().SetPosition({0, c.y, 0});
        lod.Refresh();
        EXPECT_EQ(lod.mCurrentLODSettingIndex, c.index) << c.y;
        EXPECT_EQ(lod.CurrentLODSetting(), &lod.lodSetting[static_cast<std::size_t>(c.index)]) << c.y;
    }
    // Without settings a refresh changes nothing.
    mainCamera->GetTransform().SetPosition({0, 100, 0});
    // With the list empty the current setting must be null and not an element of the old list, and
    // the level falls back to 0.
    lod.lodSetting.clear();
    lod.Refresh();
    EXPECT_EQ(lod.CurrentLODSetting(), nullptr);
    EXPECT_EQ(lod.CurrentLODLevel(), 0);
}

TEST_F(LODTest, ALevelChangeIsReportedAfterTheFrameThatFoundIt) {
    CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
    Enable(scene);
    CRLODCtrWithCameraHeight& lod = *scene.LODWithCameraHeight();
    // The first choice after enabling counts as a change, so two frames are run to settle it
    // before the camera moves.
    EXPECT_TRUE(lod.ChangedLod());
    Frames(2);
    EXPECT_FALSE(lod.ChangedLod());
    mainCamera->GetTransform().SetPosition({0, 100, 0});
    Frames();
    // The level is a value stored in the setting, not its index: the heights tried in the test
    // above give no index over 2, yet this one gives level 3.
    EXPECT_EQ(lod.CurrentLODLevel(), 3);
    EXPECT_TRUE(lod.ChangedLod());
    // The flag lasts for one frame; a second frame at the same height clears it.
    Frames();
    EXPECT_FALSE(lod.ChangedLod());
}

TEST_F(LODTest, SkinnedLevelsAddTheOffsetAndTheActorOrPawnLevelClamped) {
    struct Case {
        float cameraY;  // skinned levels 0, 1, 2 by height
        int offset;
        bool pawn;
        int meshCount;
        const char* shows;
    };
    // The base plus the offset is limited to 0..3 before the actor or pawn level is added, and the
    // sum is limited again. The last case shows why the first limit matters: 0 - 5 becomes 0, plus
    // 1 is 1, whereas adding everything at once would give -4 and show mesh 0.
    const Case cases[] = {
        {30, 0, true, 4, "-3"},      // base 1 + pawn 2
        {30, 0, true, 3, "-start"},  // index 3 is past the list: kept
        {30, 0, false, 4, "-2"},     // base 1 + actor 1
        {500, 5, false, 4, "-3"},    // base clamped to 3, then the sum too
        {0, -5, false, 4, "-1"},     // base clamped to 0, + actor 1
    };
    CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
    Enable(scene);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        mainCamera->GetTransform().SetPosition({0, c.cameraY, 0});
        CRScene::objLodOffset = c.offset;
        // Registration is keyed by the name of the first mesh, so a new name in each round gives
        // each renderer its own entry.
        const std::string name = "p" + std::to_string(i);
        Engine::SkinnedMeshRenderer& renderer = NewSkinned(name, c.pawn, c.meshCount);
        Frames();
        EXPECT_EQ(renderer.SharedMesh()->Name(), name + c.shows) << i;
        Engine::Destroy(&renderer.GetSceneObject());
    }
    // One more frame lets the last destroyed renderer leave its list. The entries themselves stay
    // in the map, only empty.
    Frames();
    for (const auto& [key, info] : CRScene::skinnedMeshInfos) EXPECT_THAT(info.skinMeshLODs, IsEmpty()) << key;
}

// Registration needs both a renderer and a first mesh, since the name of that mesh is the key. One
// object lacks the first, the other the second.
TEST_F(LODTest, ASkinnedLODWithoutRendererOrFirstMeshStaysUnregistered) {
    Engine::SceneObject& bare = Engine::SceneObject::Create("bare");
    bare.AddComponent<SkinnedMeshLOD>();
    Engine::SceneObject& noFirst = Engine::SceneObject::Create("no-first");
    noFirst.SetActive(false);
    noFirst.AddComponent<Engine::SkinnedMeshRenderer>();
    noFirst.AddComponent<SkinnedMeshLOD>().LODMeshes = {nullptr, NewMesh("x")};
    noFirst.SetActive(true);
    EXPECT_THAT(CRScene::skinnedMeshInfos, IsEmpty());

    Engine::SkinnedMeshRenderer& renderer = NewSkinned("hero", false, 4);
    ASSERT_EQ(CRScene::skinnedMeshInfos.count("hero-0"), 1u);
    // Disabling takes the component out of its list at once, without a frame in between.
    renderer.GetComponent<SkinnedMeshLOD>()->SetEnabled(false);
    EXPECT_THAT(CRScene::skinnedMeshInfos["hero-0"].skinMeshLODs, IsEmpty());
}

TEST_F(LODTest, CommonObjectShowsParticlesOnlyInTheSceneTypesOfItsMask) {
    struct Case {
        int sceneType;
        int mask;
        bool shown;
    };
    // Scene type n is shown when bit n of the mask is set: 9 has bits 0 and 3, so type 3 shows,
    // while a mask of 1 covers type 0 alone. Types outside 0..30 stay hidden even with each bit
    // set. Shifting an int by 32 or by -1 is undefined in C++, so the range has to be tested
    // before the shift.
    const Case cases[] = {{3, 9, true}, {3, 1, false}, {0, 1, true}, {30, 1 << 30, true},
                          {31, -1, false}, {32, -1, false}, {-1, -1, false}};
    auto params = std::make_shared<CRSceneParams>();
    CRScene& scene = NewScene("scene", params);
    Enable(scene);
    CommonObjectActiveWithScene& common = Engine::SceneObject::Create("fx").AddComponent<CommonObjectActiveWithScene>();
    Engine::SceneObject& hidden = Child(common, "hidden");
    hidden.SetActive(false);
    Engine::ParticleSystem& particles = hidden.AddComponent<Engine::ParticleSystem>();
    common.SetEnabled(false);
    common.SetEnabled(true);  // collects again, the inactive one included
    for (const Case& c : cases) {
        params->sceneType = c.sceneType;
        common.sceneTypesMask = c.mask;
        // The renderer starts in the opposite state, so the frame has to write it for the check to
        // pass.
        particles.SetRendererEnabled(!c.shown);
        Frames();
        EXPECT_EQ(particles.RendererEnabled(), c.shown) << c.sceneType << " " << c.mask;
    }
}

TEST_F(LODTest, CameraHeightHidesRenderersOnlyWhenVisibilityChanges) {
    CRScene& scene = NewScene("scene");
    Enable(scene);
    Engine::SceneObject& root = Engine::SceneObject::Create("tree");
    root.SetActive(false);
    auto& disable = root.AddComponent<CRCameraHeightDisableLOD>();
    auto& renderer = Child(disable, "leaves").AddComponent<Engine::MeshRenderer>();
    // Activation waits until the child renderer exists.
    root.SetActive(true);
    // The limit is inclusive: at 50 the leaves still show, at 50.5 they are hidden.
    mainCamera->GetTransform().SetPosition({0, 50, 0});
    Frames();
    EXPECT_TRUE(renderer.Enabled());
    mainCamera->GetTransform().SetPosition({0, 50.5f, 0});
    Frames();
    EXPECT_FALSE(renderer.Enabled());
    // Unchanged visibility leaves a renderer the game switched alone.
    renderer.SetEnabled(true);
    // The camera is still at 50.5 and the tree still counts as hidden, but the component writes to
    // its renderers only when that state flips.
    Frames();
    EXPECT_TRUE(renderer.Enabled());
    mainCamera->GetTransform().SetPosition({0, 10, 0});
    Frames();
    EXPECT_TRUE(renderer.Enabled());
}

TEST_F(LODTest, ObjectVisibilityLevelSwitchesRenderersImagesAndParticleObjects) {
    CRScene& scene = NewScene("scene");
    Enable(scene);
    // Level 3 hides this object and level 2 shows it. The level is set before activation because
    // activation applies it directly, with no frame needed for the first three checks.
    CRScene::objVisibleLevel = 3;
    Engine::SceneObject& root = Engine::SceneObject::Create("prop");
    root.SetActive(false);
    auto& active = root.AddComponent<SceneObjectActiveLOD>();
    // The renderer sits on an inactive child to show that such children are collected too.
    Engine::SceneObject& inactive = Child(active, "inactive");
    inactive.SetActive(false);
    auto& renderer = inactive.AddComponent<Engine::MeshRenderer>();
    auto& image = Child(active, "icon").AddComponent<Engine::UI::Image>();
    Engine::SceneObject& fx = Child(active, "fx");
    fx.AddComponent<Engine::ParticleSystem>();
    root.SetActive(true);
    EXPECT_FALSE(renderer.Enabled());
    EXPECT_FALSE(image.Enabled());
    // Renderers and images are switched by their own enabled flag, but for particles the whole
    // object is deactivated.
    EXPECT_FALSE(fx.ActiveSelf());

    CRScene::objVisibleLevel = 2;
    Frames();
    EXPECT_FALSE(renderer.Enabled()) << "applied only while lodDirty is set";
    CRScene::lodDirty = true;
    Frames();
    EXPECT_TRUE(renderer.Enabled());
    EXPECT_TRUE(image.Enabled());
    EXPECT_TRUE(fx.ActiveSelf());
}

// Simple meshes through the real asset manager over the fake helper.
class SimpleMeshLODTest : public LODTest {
protected:
    void SetUp() override {
        LODTest::SetUp();
        auto* manager = FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        // The helper's catalogue is filled before the manager is initialised with it.
        for (int i = 0; i < 4; ++i) Add("rock_lod" + std::to_string(i));
        Add("tree_lod1");
        manager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
    }
    void TearDown() override {
        // The cache is cleared while the asset manager still exists, because clearing it releases
        // the asset handles it holds.
        CRScene::Destroy();
        FrameworkManager::Shutdown();
        LODTest::TearDown();
    }
    // An asset has to be known in two places: the asset helper supplies the mesh, the package
    // helper says which package it belongs to. A name that is in neither, such as "nowhere" below,
    // is not loaded.
    void Add(const std::string& name) {
        assets->Add("Oakby", name, Framework::SharedObject::Make(NewMesh(name)));
        packages->packageOfAsset[name] = "Oakby";
    }
    // The flags tell which levels exist, and flag i belongs to name i. A test that wants only some
    // levels loaded turns off the others and keeps the names.
    static SimpleMeshLODInfo Rock(std::vector<bool> exists = {true, true, true, true}) {
        return SimpleMeshLODInfo("rock", false, exists, {"rock_lod0", "rock_lod1", "rock_lod2", "rock_lod3"}, {});
    }
    // A filter showing its authored mesh, below `parent` when given.
    Engine::MeshFilter& NewFilter(const std::string& name) {
        auto& filter = Engine::SceneObject::Create(name).AddComponent<Engine::MeshFilter>();
        filter.SetSharedMesh(NewMesh(name + "-authored"));
        return filter;
    }
    // The information lines since the last call.
    std::vector<std::string> InfoLines() {
        // Entries of other log levels are skipped but still counted as seen. A call whose result
        // is dropped therefore works as a reset before the lines that matter.
        std::vector<std::string> lines;
        const auto entries = recording.Sink().Entries();
        for (std::size_t i = mSeen; i < entries.size(); ++i) {
            if (entries[i].level == Framework::LogLevel::Info) lines.push_back(entries[i].message);
        }
        mSeen = entries.size();
        return lines;
    }
    int Loads() const {
        int loads = 0;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The count covers the whole test, which is why some tests compare it with an
        // earlier value.
        for (const auto& call : assets->Calls()) loads += call.rfind("LoadAssetAsync", 0) == 0;
        return loads;
    }
    static LODMeshCacheInfo& Cache(const std::string& id, int level) {
        // An id that was not registered makes at() throw instead of adding an empty entry to the
        // map under test.
        return CRScene::simpleMeshInfos.at(id)->lodMeshInfo[static_cast<std::size_t>(level)];
    }

    std::shared_ptr<FakeAssetHelper> assets = std::make_shared<FakeAssetHelper>();
    std::shared_ptr<FakePackageHelper> packages = std::make_shared<FakePackageHelper>();
    Framework::Testing::ScopedRecordingLog recording;

private:
    std::size_t mSeen = 0;
};

TEST_F(SimpleMeshLODTest, ALoadCompletingInsideRegistrationIsShownAtTheNextAssignment) {
    CRScene& scene = NewScene("scene");  // no camera-height controller: objLodLevel 1
    Enable(scene);
    Engine::MeshFilter& a = NewFilter("a");
    Engine::MeshFilter& b = NewFilter("b");
    // The loads finish inside this call and fill the cache, but the filter keeps its own mesh
    // until a frame assigns the level.
    CRScene::Register(&a, Rock());
    CRScene::Register(&b, Rock());  // joins: nothing loaded again
    // Four levels are loaded once for both filters, because the second one joins the existing
    // entry.
    EXPECT_EQ(Loads(), 4);
    EXPECT_FALSE(Cache("rock", 1).mesh.expired());
    EXPECT_NE(Cache("rock", 1).assetHandle, nullptr);
    EXPECT_EQ(ShownName(a), "a-authored");
    Frames();
    EXPECT_EQ(ShownName(a), "rock_lod1");
    EXPECT_EQ(ShownName(b), "rock_lod1");

    CRScene::objLodOffset = 7;
    // Setting dirty asks the next frame for a new assignment, in which level 1 + 7 is limited to
    // 3.
    CRScene::dirty = true;
    Frames();
    EXPECT_EQ(ShownName(a), "rock_lod3");
}

TEST_F(SimpleMeshLODTest, LoadsFinishingLaterShowAtOnceOnlyAtTheCameraLevel) {
    struct Case {
        FakeCompletion mode;
        float cameraY;  // simple levels 0, 1, 3 by height
        const char* afterCompletion;
    };
    // All four levels are loading in each case, but only the one for the camera's height is put on
    // the filter: level 1 at 30, level 3 at 100. A failed load leaves the authored mesh in place.
    const Case cases[] = {{FakeCompletion::NextFrame, 30, "rock_lod1"},
                          {FakeCompletion::OnDemand, 30, "rock_lod1"},
                          {FakeCompletion::OnDemand, 100, "rock_lod3"},
                          {FakeCompletion::WithError, 30, "f-authored"}};
    for (const Case& c : cases) {
        // An id already in the cache is not loaded again, so each round has to start with an empty
        // one.
        CRScene::Destroy();
        assets->SetCompletion(c.mode);
        CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
        mainCamera->GetTransform().SetPosition({0, c.cameraY, 0});
        Enable(scene);
        Frames(2);  // the level settles; no assignment is pending
        Engine::MeshFilter& filter = NewFilter("f");
        CRScene::Register(&filter, Rock());
        // With the flag cleared no assignment is waiting, so a mesh that appears below was put
        // there by the finished load itself.
        CRScene::dirty = false;
        EXPECT_EQ(ShownName(filter), "f-authored");
        if (c.mode == FakeCompletion::NextFrame) assets->NextFrame();
        if (c.mode == FakeCompletion::OnDemand) assets->Complete();
        EXPECT_EQ(ShownName(filter), c.afterCompletion) << static_cast<int>(c.mode) << " " << c.cameraY;
        Engine::Destroy(&filter.GetSceneObject());
        Engine::Destroy(&scene.GetSceneObject());
        Frames();
    }
}

TEST_F(SimpleMeshLODTest, MissingOrUnknownLevelsAreNotLoaded) {
    // Only level 0 is loaded. Level 1 is marked as absent, level 2 has a name the helper does not
    // know, and level 3 is not mentioned at all.
    CRScene::Register(&NewFilter("a"), SimpleMeshLODInfo("rock", false, {true, false, true},
                                                         {"rock_lod0", "rock_lod1", "nowhere"}, {}));
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(Cache("rock", 1).assetHandle, nullptr);
    EXPECT_EQ(Cache("rock", 2).assetHandle, nullptr);
    EXPECT_EQ(Cache("rock", 3).assetHandle, nullptr);
    // The entry has four levels even though the info names three, and the extra one still knows
    // its number.
    EXPECT_EQ(Cache("rock", 3).level, 3);
    // A filter without a mesh registers nothing.
    Engine::MeshFilter& empty = Engine::SceneObject::Create("empty").AddComponent<Engine::MeshFilter>();
    // Level 0 is marked absent, so its empty name is not used. Level 1 could be loaded, which
    // leaves the filter's missing mesh as the reason why no entry appears.
    CRScene::Register(&empty, SimpleMeshLODInfo("tree", false, {false, true}, {"", "tree_lod1"}, {}));
    EXPECT_EQ(CRScene::simpleMeshInfos.count("tree"), 0u);
}

TEST_F(SimpleMeshLODTest, UnloadModesReleaseWhatTheyShould) {
    struct Case {
        SimpleMeshLODUnLoadMode mode;
        bool disableScene;
        std::vector<std::string> lines;
        int liveAfter;
    };
    // Levels 0 and 1 complete; 2 and 3 stay pending.
    const Case cases[] = {
        {SimpleMeshLODUnLoadMode::_No_UnLoad, false, {"CRScene Cancle LODMesh rock", "CRScene Cancle LODMesh rock"}, 2},
        {SimpleMeshLODUnLoadMode::_UnLoad_OnSceneObjectDisable, false,
         {"CRScene Unload LODMesh rock", "CRScene Unload LODMesh rock", "CRScene Cancle LODMesh rock",
          "CRScene Cancle LODMesh rock"},
         0},
        {SimpleMeshLODUnLoadMode::_UnLoad_OnCRSceneDisable, true,
         {"CRScene Cancle LODMesh rock", "CRScene Cancle LODMesh rock", "CRScene Unload LODMesh rock",
          "CRScene Unload LODMesh rock"},
         0},
    };
    for (const Case& c : cases) {
        CRScene::Destroy();
        // Drops the lines logged by the previous round and by the clearing above.
        InfoLines();
        CRScene::SetAllSceneSimpleMeshLODLoadMode(c.mode);
        CRScene& scene = NewScene("scene");
        Enable(scene);
        // Levels 0 and 1 finish inside Register. The mode is switched afterwards, so the two loads
        // started by hand stay open.
        assets->SetCompletion(FakeCompletion::AtOnce);
        Engine::MeshFilter& filter = NewFilter("f");
        CRScene::Register(&filter, Rock({true, true, false, false}));
        assets->SetCompletion(FakeCompletion::OnDemand);
        // This entry has no levels, so it adds nothing to the four handles counted below.
        CRScene::Register(&NewFilter("g"), SimpleMeshLODInfo("other", false, {}, {}, {}));
        SimpleMeshLODInfo rock = Rock();
        // Levels 2 and 3 pending: started by hand on the same entry.
        for (int level : {2, 3}) {
            auto& cache = Cache("rock", level);
            // The call uses the entry's own handle and callback, so the load looks as if
            // registration had started it.
            AssetMgr::LoadResourceAsyc(rock.lodMeshName[static_cast<std::size_t>(level)],
                                       Framework::TypeOf<Engine::Mesh>(), cache.assetHandle, cache.Callback());
        }
        ASSERT_EQ(assets->LiveHandles(), 4);
        // This was the only filter of the entry. Loads still pending are cancelled in each of the
        // three modes; the mode decides about the finished ones. They are kept, leaving two
        // handles, or unloaded at once before the cancelling, or unloaded when the scene is
        // disabled, after it.
        CRScene::UnRegister(&filter, rock);
        if (c.disableScene) scene.SetEnabled(false);
        EXPECT_EQ(InfoLines(), c.lines) << static_cast<int>(c.mode);
        EXPECT_EQ(assets->LiveHandles(), c.liveAfter) << static_cast<int>(c.mode);
        // Cancelled loads never call back.
        assets->Complete();
        EXPECT_TRUE(Cache("rock", 2).mesh.expired());
        EXPECT_EQ(Cache("rock", 2).assetHandle, nullptr);
        EXPECT_EQ(CRScene::simpleMeshInfos.count("rock"), 1u) << "the entry stays";
        Engine::Destroy(&scene.GetSceneObject());
        Frames();
    }
}

TEST_F(SimpleMeshLODTest, AForcedReleaseKeepsTheMeshReferenceAndTheIdIsNeverLoadedAgain) {
    CRScene::SetAllSceneSimpleMeshLODLoadMode(SimpleMeshLODUnLoadMode::_UnLoad_OnSceneObjectDisable);
    CRScene& scene = NewScene("scene");
    Enable(scene);
    Engine::MeshFilter& filter = NewFilter("f");
    const SimpleMeshLODInfo rock = Rock();
    CRScene::Register(&filter, rock);
    Frames();
    ASSERT_EQ(ShownName(filter), "rock_lod1");
    // In this mode the last filter to leave releases the handles of all four levels, although the
    // filter still shows one of the meshes.
    CRScene::UnRegister(&filter, rock);
    EXPECT_EQ(assets->LiveHandles(), 0);
    EXPECT_EQ(Cache("rock", 1).assetHandle, nullptr);
    // Only the filter and the helper's catalogue hold the mesh now.
    EXPECT_FALSE(Cache("rock", 1).mesh.expired());
    // Once the filter lets go of the mesh, the entry for the id is still in the map.
    filter.SetSharedMesh(nullptr);
    EXPECT_EQ(CRScene::simpleMeshInfos.count("rock"), 1u);
    // Registering the id again loads nothing.
    const int loads = Loads();
    // The entry alone decides whether to load: it exists, so nothing is requested and the handles
    // released above stay null.
    CRScene::Register(&NewFilter("g"), rock);
    EXPECT_EQ(Loads(), loads);
    EXPECT_EQ(Cache("rock", 2).assetHandle, nullptr);
}

TEST_F(SimpleMeshLODTest, ClearingTheCacheReleasesEveryHandle) {
    // Loads stay open until Complete is called, so clearing the cache meets four pending handles.
    assets->SetCompletion(FakeCompletion::OnDemand);
    Engine::MeshFilter& filter = NewFilter("f");
    CRScene::Register(&filter, Rock());
    ASSERT_EQ(assets->LiveHandles(), 4);
    CRScene::Destroy();
    EXPECT_EQ(assets->LiveHandles(), 0);
    EXPECT_THAT(CRScene::simpleMeshInfos, IsEmpty());
    // Clearing the cache logs nothing, unlike unregistering a filter, which writes a line for each
    // level it cancels or unloads.
    EXPECT_THAT(InfoLines(), IsEmpty());
    // The released loads have no effect when the helper completes: the filter is still alive and
    // keeps its authored mesh.
    assets->Complete();
    EXPECT_EQ(ShownName(filter), "f-authored");
}

TEST_F(SimpleMeshLODTest, ASimpleMeshLODPairsItsFiltersOnlyWhenTheCountMatches) {
    Engine::SceneObject& root = Engine::SceneObject::Create("rocks");
    root.SetActive(false);
    auto& lod = root.AddComponent<SimpleMeshLOD>();
    for (const char* name : {"r1", "r2"}) {
        auto& filter = Child(lod, name).AddComponent<Engine::MeshFilter>();
        filter.SetSharedMesh(NewMesh(name));
    }
    // This child is inactive and has no filter, so it does not add to the two that are found.
    Child(lod, "off").SetActive(false);
    lod.mLODInfos = {Rock(), SimpleMeshLODInfo("tree", false, {false, true}, {"", "tree_lod1"}, {})};
    // Two filters are found but three are expected, so nothing is registered rather than risk
    // giving a filter the levels of another mesh.
    lod.mValidMeshCount = 3;
    root.SetActive(true);
    EXPECT_THAT(CRScene::simpleMeshInfos, IsEmpty());
    // Registration happens on activation, so the object is switched off and on again for the
    // corrected count to be used.
    root.SetActive(false);
    lod.mValidMeshCount = 2;
    root.SetActive(true);
    EXPECT_EQ(CRScene::simpleMeshInfos.size(), 2u);
    EXPECT_EQ(CRScene::simpleMeshInfos.at("tree")->meshFilters.size(), 1u);
    // Deactivating takes the filter out again and leaves the entry in the cache.
    root.SetActive(false);
    EXPECT_THAT(CRScene::simpleMeshInfos.at("tree")->meshFilters, IsEmpty());
}

TEST_F(SimpleMeshLODTest, EnablingTheControllerRegistersTheSimpleMeshLODsBelowIt) {
    CRScene& scene = NewScene("scene");
    Engine::SceneObject& rocks = Child(scene, "rocks");
    auto& lod = rocks.AddComponent<SimpleMeshLOD>();
    Child(lod, "r").AddComponent<Engine::MeshFilter>().SetSharedMesh(NewMesh("r"));
    lod.mLODInfos = {Rock()};
    lod.mValidMeshCount = 1;
    lod.SetEnabled(false);  // still registered by the controller: its object is active
    Engine::SceneObject& off = Child(scene, "off");
    off.SetActive(false);
    auto& skipped = off.AddComponent<SimpleMeshLOD>();
    Child(skipped, "t").AddComponent<Engine::MeshFilter>().SetSharedMesh(NewMesh("t"));
    skipped.mLODInfos = {SimpleMeshLODInfo("tree", false, {false, true}, {"", "tree_lod1"}, {})};
    skipped.mValidMeshCount = 1;
    // Enabling the scene looks for the components below it. What counts is an active object, not
    // an enabled component, so "rocks" is registered and "off" is passed over.
    Enable(scene);
    ASSERT_EQ(CRScene::simpleMeshInfos.count("rock"), 1u);
    // One filter, so the component was not registered twice.
    EXPECT_EQ(CRScene::simpleMeshInfos.at("rock")->meshFilters.size(), 1u);
    EXPECT_EQ(CRScene::simpleMeshInfos.count("tree"), 0u);
}

TEST(AssetMgrTest, WithoutAnAssetManagerNothingLoadsAndEveryNameIsValid) {
    // This test has no fixture and registers the framework types itself. It creates no asset
    // manager.
    Framework::RegisterFrameworkTypes();
    EXPECT_TRUE(AssetMgr::HasResource("anything"));
    // An invented address that must never be dereferenced. It is not null, so the check below can
    // see that the failed load cleared it.
    Framework::Asset::AssetHandle* handle = reinterpret_cast<Framework::Asset::AssetHandle*>(0x1);
    int calls = 0;
    // The handler is bound to a member function and an object, hence this small type around the
    // counter.
    struct Counter {
        int* calls;
        void Called(Framework::Asset::AssetHandle*) { ++*calls; }
    } counter{&calls};
    // Without a manager the load returns null, clears the handle passed in and does not run the
    // callback.
    EXPECT_EQ(AssetMgr::LoadResourceAsyc("x", Framework::TypeOf<Engine::Mesh>(), handle,
                                         Framework::Asset::AssetHandle::CompletedHandler::Bind<&Counter::Called>(&counter)),
              nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(calls, 0);
    auto* kept = reinterpret_cast<Framework::Asset::AssetHandle*>(0x2);
    // Unloading does nothing here: the invented address is neither followed nor reset to null.
    AssetMgr::UnLoadResource(kept);
    EXPECT_EQ(kept, reinterpret_cast<Framework::Asset::AssetHandle*>(0x2));
}

}  // namespace
}  // namespace Corvel::SceneRenderer

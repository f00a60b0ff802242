/*
 * Registers the engine layer's classes by full name with the type registry and hooks start-up
 * functions to three load stages, all in one guarded pass. The framework's and the platform
 * engine's own registrations run first, then the components, helpers, loaders and image classes of
 * this layer, and last the load-time hooks. Simple types go through the RegisterType template with
 * their base types as further arguments; others supply a static Register function that is called
 * here. A host must make this call before the engine's first load stage, since the hooks are only
 * put in place here.
 */
#include "engine/EngineFrameworkTypes.h"

#include "engine/asset/BundleAssetHelper.h"
#include "engine/asset/BundleDecryption.h"
#include "engine/components/AssetComponent.h"
#include "engine/components/DefaultSettingHelper.h"
#include "engine/components/EngineFrameworkComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FlowComponent.h"
#include "engine/components/FsmComponent.h"
#include "engine/components/ObjectPoolComponent.h"
#include "engine/components/SettingComponent.h"
#include "engine/components/TimerComponent.h"
#include "engine/context/AppContextUtility.h"
#include "engine/context/ThreadHelper.h"
#include "engine/io/ThreadHelper.h"
#include "engine/config/ConfigComponent.h"
#include "engine/config/ResourceFileAdapter.h"
#include "engine/config/TableConfigHelper.h"
#include "engine/json/JsonHelpers.h"
#include "engine/loaders/MaterialLoader.h"
#include "engine/loaders/SkeletonAnimationLoader.h"
#include "engine/loaders/SpriteAssetInfo.h"
#include "engine/loaders/SpriteAtlasLoader.h"
#include "engine/loaders/SpriteLoader.h"
#include "engine/loaders/TextureImageLoader.h"
#include "engine/loaders/UIImageLoader.h"
#include "engine/ui/CvImage.h"
#include "engine/ui/CvImageSpriteAtlas.h"
#include "engine/ui/CvTextureImage.h"
#include "engine/scene/DefaultSceneHelper.h"
#include "engine/scene/SceneCameraSync.h"
#include "engine/scene/SceneComponent.h"
#include "framework/FrameworkTypes.h"
#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/services/app/LoadTimeHooks.h"
#include "platform/ui/UILayerTypes.h"
// Last: inside namespace Framework these make Engine:: name Framework::Engine.
#include "engine/asset/SceneMaterialRef.h"
#include "engine/device/DevicePerformanceLevelActiveSwitch.h"
#include "engine/device/TimelineRenderQualityChange.h"
#include "engine/entry/GameEntry.h"
#include "engine/pool/PersistSceneObjectComponent.h"
#include "engine/pool/SceneObjectLoader.h"

#include <mutex>

namespace EngineFramework {

// A class added to this layer needs an entry in this function, with the text of its name matching
// the namespace and class name, as the existing entries do.
void RegisterEngineFrameworkTypes() {
    static std::once_flag once;
    // call_once makes a second thread wait until the first has finished, so a caller that returns
    // finds the whole list done. If the body throws, the flag stays unset and the next call runs
    // it again from the top.
    std::call_once(once, [] {
        // These two go first because the entries below name classes from both layers as bases,
        // such as Framework::Config::IConfigHelper and Engine::Behaviour.
        Framework::RegisterFrameworkTypes();
        Engine::RegisterEngineTypes();
        using Framework::RegisterType;
        // Registered ahead of the four entries that follow, which give this class as their base;
        // it hangs from Engine::Behaviour itself.
        RegisterType<EngineFrameworkComponent, Engine::Behaviour>("EngineFramework.EngineFrameworkComponent");
        RegisterType<EventComponent, EngineFrameworkComponent>("EngineFramework.EventComponent");
        RegisterType<FsmComponent, EngineFrameworkComponent>("EngineFramework.FsmComponent");
        RegisterType<ObjectPoolComponent, EngineFrameworkComponent>("EngineFramework.ObjectPoolComponent");
        RegisterType<TimerComponent, EngineFrameworkComponent>("EngineFramework.TimerComponent");
        // These classes do their registration in a static function of their own, so a change to
        // what they register belongs in the class and not in this list.
        FlowComponent::Register();
        SettingComponent::Register();
        AssetComponent::Register();
        SceneComponent::Register();
        ConfigComponent::Register();
        // Two implementations of one interface, told apart by name alone. The table config helpers
        // below follow the same pattern with a binary and a JSON variant.
        RegisterType<DefaultJsonHelper, Framework::Utility::Json::IJsonHelper>("EngineFramework.DefaultJsonHelper");
        RegisterType<ObjectJsonHelper, Framework::Utility::Json::IJsonHelper>("EngineFramework.ObjectJsonHelper");
        RegisterType<BinaryTableConfigHelper, Framework::Config::IConfigHelper>("EngineFramework.BinaryTableConfigHelper");
        RegisterType<JsonTableConfigHelper, Framework::Config::IConfigHelper>("EngineFramework.JsonTableConfigHelper");
        RegisterType<ResourceFileAdapter, Framework::FileAdapter>("EngineFramework.ResourceFileAdapter");
        SceneCameraSync::Register();
        RegisterType<DefaultSceneHelper, Framework::Scene::ISceneHelper>("EngineFramework.DefaultSceneHelper");
        RegisterType<DefaultSettingHelper, Framework::Setting::ISettingHelper>("EngineFramework.DefaultSettingHelper");
        // The class is spelled from Framework:: on because plain Engine:: in this namespace means
        // the platform engine. The names of the next two entries likewise start with
        // "Framework.Engine." and not "EngineFramework.", following the namespace the classes live
        // in.
        Framework::Engine::DevicePerformance::DevicePerformanceLevelActiveSwitch::Register();
        RegisterType<Framework::Engine::TimelineRenderQualityChange, Engine::Behaviour>(
            "Framework.Engine.TimelineRenderQualityChange");
        RegisterType<Framework::Engine::SceneMaterialRef, Engine::Behaviour>("Framework.Engine.SceneMaterialRef");
        RegisterType<BundleAssetHelper, Framework::Asset::IAssetHelper>("EngineFramework.BundleAssetHelper");
        RegisterType<BundlePackageHelper, Framework::Asset::IPackageHelper>("EngineFramework.BundlePackageHelper");
        SceneObjectLoader::Register();
        Engine::UI::RegisterUILayerTypes();
        RegisterType<SpriteAssetInfo, Framework::IReference>("EngineFramework.SpriteAssetInfo");
        UIImageLoader::Register();
        SpriteLoader::Register();
        SpriteAtlasLoader::Register();
        TextureImageLoader::Register();
        MaterialLoader::Register();
        SkeletonAnimationLoader::Register();
        CvImage::Register();
        CvImageSpriteAtlas::Register();
        CvTextureImage::Register();
        GameEntry::Register();
        RegisterType<PersistSceneObjectComponent, Engine::Behaviour>("EngineFramework.PersistSceneObjectComponent");
        // The decryption classes list two interfaces: the asset layer's and the package library's.
        // BundleAssetHelper::InitPackage creates an instance from a type and casts it to
        // Packages::IDecryptionServices, so a decryption class lacking that second interface would
        // not be used there.
        RegisterType<FileStreamDecryption, Framework::Asset::IDecryptionHelper, Packages::IDecryptionServices>(
            "EngineFramework.FileStreamDecryption");
        RegisterType<FileOffsetDecryption, Framework::Asset::IDecryptionHelper, Packages::IDecryptionServices>(
            "EngineFramework.FileOffsetDecryption");
        RegisterType<InPlaceStreamDecryption, Framework::Asset::IDecryptionHelper, Packages::IDecryptionServices>(
            "EngineFramework.InPlaceStreamDecryption");

        // The functions are handed over as pointers for their stages and are not called here. The
        // two ThreadHelper classes are different ones: the unqualified name is looked up from this
        // namespace and is tied to the splash screen stage, while Framework::ThreadHelper is
        // started before the first scene loads.
        Engine::LoadTimeHooks::Register(Engine::LoadStage::SubsystemRegistration, &AppContextUtility::InitOnLoad);
        Engine::LoadTimeHooks::Register(Engine::LoadStage::BeforeSplashScreen, &ThreadHelper::RuntimeInitialize);
        Engine::LoadTimeHooks::Register(Engine::LoadStage::BeforeSceneLoad, &Framework::ThreadHelper::AutoStart);
    });
}

}  // namespace EngineFramework

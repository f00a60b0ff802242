/*
 * Starts the framework, feeds it the engine's frame events, and restarts or ends the application.
 * Awake sets up crash reporting, the instantiate queue, screen and quality, then the log and JSON
 * helpers and the components; OnInitDone then opens the frame hooks, which do nothing before it.
 * Shutdown with Restart dismantles all this and leaves a GameEntryReloadHelper behind to load the
 * start scene, where setup begins again. OnDestroy stops the framework and, last, the log.
 */
#include "engine/entry/GameEntry.h"

// Before the headers that open Framework::Engine, whose name it would see.
#include "sdk/adapter/SDKAdapter.h"


#include "engine/analytics/GAReportUtility.h"
#include "engine/context/AppContextUtility.h"
#include "engine/device/DevicePerformanceHelper.h"
#include "engine/instantiate/AssetManagerExtension.h"
#include "engine/log/ConsoleLogHelper.h"
#include "engine/log/ServerLogHelper.h"
#include "engine/pool/ObjectPoolManagerExtension.h"
#include "engine/scene/SceneCameraSync.h"
#include "engine/server/BuiltInServerConfig.h"
#include "framework/base/Exceptions.h"
#include "framework/flow/FlowBase.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Json.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/routine/Routine.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/engine/services/display/Screen.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace EngineFramework {

using Framework::FrameworkManager;
using Framework::Extensions::SDKAdapter;

void GameEntry::Register() {
    // The static's initialiser runs once, so repeated calls do not register the types again.
    static const bool done = [] {
        Framework::RegisterType<GameEntry, Engine::Behaviour>("EngineFramework.GameEntry")
            .AddField(Engine::Field<&GameEntry::mStartScene>("mStartScene"))
            .AddField(Engine::Field<&GameEntry::mComponents>("mComponents"))
            .AddField(Engine::Field<&GameEntry::mLogHelperType>("mLogHelperType"))
            .AddField(Engine::Field<&GameEntry::mLogServerUrl>("mLogServerUrl"))
            .AddField(Engine::Field<&GameEntry::mJsonHelperTypeName>("mJsonHelperTypeName"))
            .AddField(Engine::Field<&GameEntry::mBaseClearCamera>("mBaseClearCamera"))
            .AddField(Engine::Field<&GameEntry::mMaxInstantiateTimeSlice>("mMaxInstantiateTimeSlice"));
        Framework::RegisterType<GameEntryReloadHelper, Engine::Behaviour>("EngineFramework.GameEntryReloadHelper");
        Framework::RegisterType<DebugLoaderComponent, Engine::Behaviour>("EngineFramework.DebugLoaderComponent");
        return true;
    }();
    (void)done;
}

void GameEntry::Awake() {
    SDKAdapter::InitCrashlytics();
    SDKAdapter::SetCrashlyticsCustomKeyValue("USER_STARTUP_GUID", AppContextUtility::StartupGuid());
    SDKAdapter::CrashlyticsLog("GameEntry.Awake");

    Framework::Flow::FlowBase::SetDefaultGaParamsOverride([] { return Framework::Engine::GAReportUtility::BaseGAParams(); });

    // Created before the components' OnInit, and before SetMaxInstantiateTimeSlice can have an
    // effect.
    mInstantiateQueue = std::make_unique<InstantiateQueue>();
    mInstantiateQueue->Init();
    mInstantiateQueue->SetMaxTimeSlice(mMaxInstantiateTimeSlice);
    AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = false;
    AssetManagerExtension::SetUSE_INSTANTIATE_QUEUE(true);

    // One level drives both the resolution and the quality setting below; it is 0 when the engine
    // has no quality levels.
    int level = 0;
    Framework::Engine::DevicePerformance::DevicePerformanceHelper::GetDeviceGraphicLevel(level);
    Engine::Screen::SetSleepTimeout(Engine::Screen::kNeverSleep);
    ToScreenRes(level);
    SetupDeviceGraphicLevel(level);

    // Holds back the frame hooks during setup. If a step below throws, as InitJsonHelper does for
    // an unknown type, they stay idle.
    _initDone = false;
    // The reload action reads START_SCENE after this entry has been destroyed, so the name cannot
    // stay in a member of the entry alone.
    START_SCENE = mStartScene;
    mGameEntry = &GetSceneObject();

    // The order matters: log helpers first, so that later steps can log, then the JSON helper,
    // which must be set before it is passed to the SDK adapter below.
    InitLogHelper();
    InitJsonHelper();
    for (const auto& component : mComponents) {
        // Components start in their authored order; a reference that no longer resolves is
        // skipped.
        if (EngineFrameworkComponent* live = component.Get()) live->OnInit();
    }
    SDKAdapter::SetJsonHelper(Framework::Utility::Json::SharedJsonHelper());
    ResetServerConfigToBuiltIn();
    OnInitDone();
}

void GameEntry::OnInitDone() {
    FrameworkManager::InitDone();
    Framework::Log::InitDone();
    _initDone = true;
    SDKAdapter::CrashlyticsLog("GameEntry.OnInitDone");
}

void GameEntry::InitLogHelper() {
    // The flags are tested independently, so both helpers can be installed together.
    if (HasFlag(mLogHelperType, LogHelperType::Console)) {
        Framework::Log::AddLogHelper(std::make_shared<ConsoleLogHelper>());
    }
    if (HasFlag(mLogHelperType, LogHelperType::Server)) {
        auto server = ServerLogHelper::Create();
        // Set before the helper is added, so that its first message already has a destination.
        server->SetServerUrl(mLogServerUrl);
        Framework::Log::AddLogHelper(server);
    }
}

std::shared_ptr<Framework::Object> GameEntry::InitJsonHelper() {
    const Framework::Type* type = Framework::Utility::Assembly::GetType(mJsonHelperTypeName);
    if (type == nullptr) throw Framework::FrameworkException("Can not find json helper type '" + mJsonHelperTypeName + "'.");
    std::shared_ptr<Framework::Object> instance(type->CreateInstance());
    auto helper = std::dynamic_pointer_cast<Framework::Utility::Json::IJsonHelper>(instance);
    Framework::Utility::Json::SetJsonHelper(helper);
    return instance;
}

void GameEntry::OnEnable() {
    // The entry is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, while captures live in the lambda object, which is gone once this statement ends.
    _endOfFrameRoutine = StartRoutine([](GameEntry* self) -> Engine::Routine {
        while (true) {
            co_await Engine::EndOfFrame();
            self->EndOfFrameUpdate();
            // Ends the routine when the update itself has disabled the entry.
            if (!self->IsActiveAndEnabled()) co_return;
        }
    }(this));
}

void GameEntry::OnDisable() {
    if (_endOfFrameRoutine) StopRoutine(_endOfFrameRoutine);
    _endOfFrameRoutine = {};
}

void GameEntry::Update() {
    if (!_initDone) return;
    FrameworkManager::Update(Engine::Time::DeltaTime(), Engine::Time::UnscaledDeltaTime(),
                             static_cast<int>(Engine::Time::FrameCount()));
    // Pumped after the modules, so that what they queue in this update can be served in the same
    // frame.
    if (mInstantiateQueue) mInstantiateQueue->Update();
}

void GameEntry::LateUpdate() {
    if (!_initDone) return;
    FrameworkManager::LateUpdate(Engine::Time::DeltaTime(), Engine::Time::UnscaledDeltaTime());
}

void GameEntry::FixedUpdate() {
    if (!_initDone) return;
    FrameworkManager::FixedUpdate(Engine::Time::FixedDeltaTime(), Engine::Time::FixedUnscaledDeltaTime());
}

void GameEntry::EndOfFrameUpdate() {
    if (!_initDone) return;
    FrameworkManager::EndOfFrameUpdate(Engine::Time::DeltaTime(), Engine::Time::UnscaledDeltaTime());
}

void GameEntry::OnDestroy() {
    SDKAdapter::CrashlyticsLog("GameEntry.OnDestroy");
    // Emptied before the call, so the callback runs at most once even if it throws. A standard
    // exception is logged and the teardown goes on.
    if (auto stop = std::exchange(DynamicAssemblyStopCallback, nullptr)) {
        try {
            stop();
        } catch (const std::exception& e) {
            Engine::Console::LogException(e);
        }
    }
    // The queue is the live entry's: once it goes, no load may wait in a
    // queue that nobody pumps any more.
    if (Engine::SceneObject* live = mGameEntry.Get(); (live == nullptr || live == &GetSceneObject()) && mInstantiateQueue) {
        mInstantiateQueue->Clear();
        mInstantiateQueue->Destroy();
        mInstantiateQueue.reset();
    }
    FrameworkManager::Shutdown();
    // Comes last so that modules can still log while they shut down.
    Framework::Log::Destroy();
}

// Quit reports the event and hands over to the engine. Restart takes down the queue, the pools,
// the entry and the registered objects, then schedules the scene load. Any other value leaves only
// the crash log entry.
void GameEntry::Shutdown(ShutdownType shutdownType) {
    const char* name = shutdownType == ShutdownType::Restart ? "Restart"
                       : shutdownType == ShutdownType::Quit  ? "Quit"
                                                             : "Unknown";
    SDKAdapter::CrashlyticsLog(std::string("GameEntry.Shutdown(ShutdownType:") + name + ")");
    if (shutdownType == ShutdownType::Quit) {
        SDKAdapter::GAEventTrack("game_do_quit");
        Engine::Application::Quit();
        return;
    }
    if (shutdownType != ShutdownType::Restart) return;
    // Between a restart and the next entry's wake-up there is nothing to
    // restart.
    if (!mInstantiateQueue) {
        Framework::Log::Warning("GameEntry.Shutdown(Restart) ignored: a restart is already under way.");
        return;
    }
    mInstantiateQueue->Clear();
    ObjectPoolManagerExtension::Destroy();
    SDKAdapter::GAEventTrack("game_do_restart");
    // The enabled copy, without its SceneCameraSync, is an object apart from the entry. It must be
    // made before the entry is destroyed, because BaseClearCamera finds the camera through
    // mGameEntry.
    if (Engine::Camera* camera = BaseClearCamera()) {
        Engine::SceneObject& copy = Engine::Instantiate(camera->GetSceneObject());
        if (auto* sync = copy.GetComponent<SceneCameraSync>()) Engine::Destroy(sync);
        if (auto* copied = copy.GetComponent<Engine::Camera>()) copied->SetEnabled(true);
        copy.SetActive(true);
    }
    Engine::Destroy(mGameEntry.Get());
    for (const auto& go : RestartToDelete) {
        // Guarded one by one, so that a failure on one object does not keep the rest alive.
        try {
            Engine::Destroy(go.Get());
        } catch (const std::exception& e) {
            Framework::Log::Exception(e);
        }
    }
    RestartToDelete.clear();
    mInstantiateQueue->Destroy();
    mInstantiateQueue.reset();
    // With a delay of 1 the scene loads in the helper's second Update, never inside this call.
    GameEntryReloadHelper::CreateOne([] { Engine::Scenes::LoadScene(START_SCENE); }, 1);
}

void GameEntry::RegisterAsRestartDelete(Engine::SceneObject* go) { RestartToDelete.emplace_back(go); }

// Null when the entry is gone, lacks a GameEntry component or has no camera assigned.
Engine::Camera* GameEntry::BaseClearCamera() {
    Engine::SceneObject* entry = mGameEntry.Get();
    if (entry == nullptr) return nullptr;
    auto* component = entry->GetComponent<GameEntry>();
    return component != nullptr ? component->mBaseClearCamera.Get() : nullptr;
}

// Ignored while there is no queue. The value lasts only as long as the queue; the next Awake
// applies the authored one again.
void GameEntry::SetMaxInstantiateTimeSlice(std::int64_t milliseconds) {
    if (mInstantiateQueue) mInstantiateQueue->SetMaxTimeSlice(milliseconds);
}

// No value means the screen keeps its size. Otherwise both sides shrink by about the same factor,
// so the aspect ratio holds except for rounding.
std::optional<std::pair<int, int>> GameEntry::ScaledResolution(int width, int height, int deviceLevel,
                                                               bool supportDynamicResolution) {
    // Level 0 is always considered for scaling, even where dynamic resolution is supported; higher
    // levels only where it is not.
    if (deviceLevel >= 1 && supportDynamicResolution) return std::nullopt;
    // Level 1 shares the 0.5 of level 0; only levels from 2 up get 0.7.
    const double scale = deviceLevel > 1 ? 0.7 : 0.5;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Widened before multiplying, so that the product cannot overflow an int.
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    bool heightRule = false;
    // On a screen wider than the design ratio the height is checked first. If it fits, the width
    // rules, but only when it exceeds DesignWidth and the area exceeds 1,105,920 pixels; exactly
    // that many, such as 1536 by 720, is left alone. The other branch mirrors this, with the width
    // first.
    if (aspect > DesignAspectRatio) {
        if (height > DesignHeight) heightRule = true;
        else if (width <= DesignWidth || pixels <= 1'105'920) return std::nullopt;
    } else {
        if (width > DesignWidth) heightRule = false;
        else if (height <= DesignHeight || pixels <= 1'105'920) return std::nullopt;
        else heightRule = true;
    }
    double w = 0;
    double h = 0;
    if (heightRule) {
        // The second term keeps the height from shrinking below DesignHeight, rounding aside. At
        // 1.25 times DesignHeight it is 0.8, which beats either scale; at 2.5 times it is 0.4 and
        // the scale decides. The width rule works likewise.
        const double f = std::max(scale, static_cast<double>(DesignHeight) / height);
        h = f * height;
        w = h * aspect;
    } else {
        const double f = std::max(scale, static_cast<double>(DesignWidth) / width);
        w = f * width;
        h = w / aspect;
    }
    int newWidth = static_cast<int>(std::ceil(w));
    int newHeight = static_cast<int>(std::ceil(h));
    FixForEvenResolution(newWidth, newHeight);
    return std::pair{newWidth, newHeight};
}

void GameEntry::ToScreenRes(int deviceLevel) {
    // Without the guard, a second call would take the scaled size for the original and shrink it
    // again.
    if (_resSet) return;
    _resSet = true;
    const int width = Engine::Screen::Width();
    const int height = Engine::Screen::Height();
    // Recorded even when no scaling follows.
    sOriginResolution = std::pair{width, height};
    const auto scaled = ScaledResolution(width, height, deviceLevel, Framework::Engine::DevicePerformance::DevicePerformanceHelper::SupportDynamicResolution());
    if (scaled) Engine::Screen::SetResolution(scaled->first, scaled->second, true);
}

void GameEntry::SetupDeviceGraphicLevel(int index) {
    // Only the first call counts, so calling again does not undo a quality level or frame rate set
    // since.
    if (_graphicLevelSet) return;
    _graphicLevelSet = true;
    Engine::QualitySettings::SetQualityLevel(index, true);
    Engine::Application::SetTargetFrameRate(30);
}

void GameEntry::FixForEvenResolution(int& width, int& height) {
    // Rounds an odd side down, 1067 to 1066 for instance. A side of 1 stays, as it would otherwise
    // become 0.
    if (width > 1 && width % 2 != 0) --width;
    if (height > 1 && height % 2 != 0) --height;
}

std::string GameEntry::GetRuntimeStr(std::string_view codeStr) { return BuiltInServerConfig::GetRuntimeStr(codeStr); }

void GameEntry::ResetServerConfigToBuiltIn() { BuiltInServerConfig::ResetServerConfigToBuiltIn(); }

// Rearms both guards, so that the next Awake measures the screen and applies the level afresh.
void GameEntry::ResetOncePerProcess() {
    _resSet = false;
    _graphicLevelSet = false;
    sOriginResolution.reset();
}

// The helper gets a scene object of its own, so it does not depend on the entry that is being
// destroyed.
GameEntryReloadHelper& GameEntryReloadHelper::CreateOne(std::function<void()> action, int frameToDelay) {
    auto& helper = Engine::SceneObject::Create("GameEntryReloadHelper").AddComponent<GameEntryReloadHelper>();
    helper._action = std::move(action);
    helper._delayFrame = frameToDelay;
    return helper;
}

// Each Update uses up one frame of delay. A delay of 1 means that the first call counts down and
// the second acts; 0 or less acts on the first.
void GameEntryReloadHelper::Update() {
    if (_delayFrame > 0) {
        --_delayFrame;
        return;
    }
    // Taken out before it is called, so the action cannot run twice, even if it throws and the
    // object survives to another Update.
    if (auto action = std::exchange(_action, nullptr)) action();
    Engine::Destroy(&GetSceneObject());
}

}  // namespace EngineFramework

#pragma once

#include "engine/components/EngineFrameworkComponent.h"
#include "engine/instantiate/InstantiateQueue.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/routine/RoutineHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace EngineFramework {

enum class LogHelperType : std::int32_t {
    Console = 1,
    File = 2,
    Server = 4,
};
constexpr LogHelperType operator|(LogHelperType a, LogHelperType b) {
    return static_cast<LogHelperType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(LogHelperType value, LogHelperType flag) {
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(flag)) != 0;
}

enum class ShutdownType : std::uint8_t {
    Restart = 0,
    Quit = 1,
};

// The component that turns the start scene into a running client: start-up
// when it wakes, the registry's pumps from its frame callbacks, and the
// registry's and the log's shutdown when its object is destroyed.
class GameEntry : public Engine::Behaviour {
public:
    static constexpr int DesignWidth = 720;
    static constexpr int DesignHeight = 1280;
    static constexpr float DesignAspectRatio = 0.5625f;

    // Run once when the entry is destroyed (the script modules' stop).
    static inline std::function<void()> DynamicAssemblyStopCallback;

    static void Shutdown(ShutdownType shutdownType);
    static void RegisterAsRestartDelete(Engine::SceneObject* go);
    static Engine::Camera* BaseClearCamera();
    static std::optional<std::pair<int, int>> OriginResolution() { return sOriginResolution; }
    static void SetOriginResolution(std::optional<std::pair<int, int>> value) { sOriginResolution = value; }
    // Nothing while no queue runs.
    static void SetMaxInstantiateTimeSlice(std::int64_t milliseconds);
    static void ToScreenRes(int deviceLevel);
    static void SetupDeviceGraphicLevel(int index);
    // The lowered screen size for a device level, or none to keep it.
    static std::optional<std::pair<int, int>> ScaledResolution(int width, int height, int deviceLevel,
                                                               bool supportDynamicResolution);
    static void FixForEvenResolution(int& width, int& height);
    static std::string GetRuntimeStr(std::string_view codeStr);
    static void ResetServerConfigToBuiltIn();
    static const std::string& StartScene() { return START_SCENE; }
    static Engine::SceneObject* Entry() { return mGameEntry.Get(); }
    static InstantiateQueue* Queue() { return mInstantiateQueue.get(); }
    // Forgets the once-per-process screen and quality setup (tests).
    static void ResetOncePerProcess();

    bool InitDone() const noexcept { return _initDone; }

    static void Register();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void OnInitDone();
    void InitLogHelper();
    std::shared_ptr<Framework::Object> InitJsonHelper();
    void EndOfFrameUpdate();

    std::string mStartScene = "Start";
    std::vector<Engine::WeakRef<EngineFrameworkComponent>> mComponents;
    LogHelperType mLogHelperType = LogHelperType::Console;
    std::string mLogServerUrl;
    std::string mJsonHelperTypeName = "EngineFramework.DefaultJsonHelper";
    Engine::WeakRef<Engine::Camera> mBaseClearCamera;
    std::int64_t mMaxInstantiateTimeSlice = 10;

    bool _initDone = false;
    Engine::RoutineHandle _endOfFrameRoutine;

    static inline std::unique_ptr<InstantiateQueue> mInstantiateQueue;
    static inline Engine::WeakRef<Engine::SceneObject> mGameEntry;
    static inline std::string START_SCENE = "Start";
    static inline bool _resSet = false;
    static inline bool _graphicLevelSet = false;
    static inline std::optional<std::pair<int, int>> sOriginResolution;
    static inline std::vector<Engine::WeakRef<Engine::SceneObject>> RestartToDelete;
};

// Runs an action a number of frame updates later, then goes.
class GameEntryReloadHelper : public Engine::Behaviour {
public:
    static GameEntryReloadHelper& CreateOne(std::function<void()> action, int frameToDelay);

protected:
    void Update() override;

private:
    int _delayFrame = 0;
    std::function<void()> _action;
};

// Marks its object for destruction on a restart.
class DebugLoaderComponent : public Engine::Behaviour {
protected:
    void Start() override { GameEntry::RegisterAsRestartDelete(&GetSceneObject()); }
};

}  // namespace EngineFramework

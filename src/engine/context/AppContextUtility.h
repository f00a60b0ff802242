#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace EngineFramework {

// What the rest of the client needs to know of the running application,
// recorded once per process by InitOnLoad before the first scene loads (a
// restart keeps it). Written on the main thread; read from any thread.
class AppContextUtility {
public:
    AppContextUtility() = delete;

    // The device preference that is 1 once the application has started on
    // the device.
    static constexpr std::string_view FreshStartUpKey = "EngineFramework.AppContextUtility.FreshStartUp";

    // The application's package identifier.
    static std::string AppIdentifier();
    static void SetAppIdentifier(std::string value);
    // The application's version name.
    static std::string AppVersion();
    static void SetAppVersion(std::string value);
    // The package's version code; 0 when it could not be read.
    static std::int32_t AndroidVersionCode();
    static void SetAndroidVersionCode(std::int32_t value);
    static std::string DataPath();
    static void SetDataPath(std::string value);
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string value);
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string value);
    static std::string TemporaryCachePath();
    static void SetTemporaryCachePath(std::string value);
    // The device language as the engine's language list names it ("English").
    static std::string EngineSystemLanguage();
    static void SetEngineSystemLanguage(std::string value);
    // A new GUID of this process, 8-4-4-4-12 hexadecimal digits.
    static std::string StartupGuid();
    static void SetStartupGuid(std::string value);
    // 0 on the first start of the application on the device (or the first
    // since its preferences were cleared), 1 otherwise.
    static std::int32_t FreshStartUp();
    static void SetFreshStartUp(std::int32_t value);

    // The engine's real time since start-up in seconds, read now.
    static double RealTimeSceneStartupAsDouble();

    // The load-time hook of the first stage: a new GUID; identity, version
    // and paths from the engine; the version code; the system language; the
    // first-start flag, read and, on a first start, written as 1 and saved.
    static void InitOnLoad();

    // The version code of the package AppIdentifier names, from the current
    // activity of the engine's Java player. A failure (no Java bridge, a Java
    // error, no activity) is logged as a warning and gives 0.
    static std::int32_t GetAndroidVersionCode();
};

}  // namespace EngineFramework

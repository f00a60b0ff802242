/*
 * Holds process-wide facts about the application in one State object shared by the static getters
 * and setters, with texts in SharedText and numbers in atomics. InitOnLoad fills it from the
 * engine, the device preferences and, for the version code, Java. Getters do no lookup of their
 * own, so they give the initial values until InitOnLoad or a setter has run. The fresh-start mark
 * is also written to the preferences, which carries it from one run to the next.
 */
#include "engine/context/AppContextUtility.h"

#include "engine/context/SharedText.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Guid.h"
#include "platform/engine/Time.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "platform/engine/services/app/SystemLanguage.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaPlayer.h"

#include <array>
#include <atomic>

namespace EngineFramework {

namespace {

// No lock spans the whole object. Fields are set one at a time, so a reader running beside
// InitOnLoad can find some filled and others not yet.
struct State {
    SharedText appIdentifier;
    SharedText appVersion;
    SharedText dataPath;
    SharedText persistentDataPath;
    SharedText streamingAssetsPath;
    SharedText temporaryCachePath;
    SharedText engineSystemLanguage;
    SharedText startupGuid;
    // 0 until set, which is also the result of a failed read.
    std::atomic<std::int32_t> androidVersionCode{0};
    std::atomic<std::int32_t> freshStartUp{0};
};

State& TheState() {
    // Built on the first call, and only once even when threads race for it, so the accessors do
    // not depend on the order of static initialisation.
    static State state;
    return state;
}

// Turns a null Java object into an exception naming what was asked for, so that
// GetAndroidVersionCode can chain its calls and handle their failures in one catch.
Java::JavaObject Required(Java::JavaObject object, const char* what) {
    if (!object) throw Framework::InvalidOperationException(std::string("Java gave no ") + what + ".");
    return object;
}

}  // namespace

std::string AppContextUtility::AppIdentifier() { return TheState().appIdentifier.Get(); }
void AppContextUtility::SetAppIdentifier(std::string value) { TheState().appIdentifier.Set(std::move(value)); }
std::string AppContextUtility::AppVersion() { return TheState().appVersion.Get(); }
void AppContextUtility::SetAppVersion(std::string value) { TheState().appVersion.Set(std::move(value)); }
std::int32_t AppContextUtility::AndroidVersionCode() { return TheState().androidVersionCode.load(); }
void AppContextUtility::SetAndroidVersionCode(std::int32_t value) { TheState().androidVersionCode.store(value); }
std::string AppContextUtility::DataPath() { return TheState().dataPath.Get(); }
void AppContextUtility::SetDataPath(std::string value) { TheState().dataPath.Set(std::move(value)); }
std::string AppContextUtility::PersistentDataPath() { return TheState().persistentDataPath.Get(); }
void AppContextUtility::SetPersistentDataPath(std::string value) {
    TheState().persistentDataPath.Set(std::move(value));
}
std::string AppContextUtility::StreamingAssetsPath() { return TheState().streamingAssetsPath.Get(); }
void AppContextUtility::SetStreamingAssetsPath(std::string value) {
    TheState().streamingAssetsPath.Set(std::move(value));
}
std::string AppContextUtility::TemporaryCachePath() { return TheState().temporaryCachePath.Get(); }
void AppContextUtility::SetTemporaryCachePath(std::string value) {
    TheState().temporaryCachePath.Set(std::move(value));
}
std::string AppContextUtility::EngineSystemLanguage() { return TheState().engineSystemLanguage.Get(); }
void AppContextUtility::SetEngineSystemLanguage(std::string value) {
    TheState().engineSystemLanguage.Set(std::move(value));
}
std::string AppContextUtility::StartupGuid() { return TheState().startupGuid.Get(); }
void AppContextUtility::SetStartupGuid(std::string value) { TheState().startupGuid.Set(std::move(value)); }
std::int32_t AppContextUtility::FreshStartUp() { return TheState().freshStartUp.load(); }
void AppContextUtility::SetFreshStartUp(std::int32_t value) { TheState().freshStartUp.store(value); }

// Not part of State: the engine clock is read on each call.
double AppContextUtility::RealTimeSceneStartupAsDouble() { return Engine::Time::RealtimeSinceStartupAsDouble(); }

void AppContextUtility::InitOnLoad() {
    using Engine::Application;
    // Made anew on each call and not written to the preferences, so it does not carry over to the
    // next run.
    SetStartupGuid(Framework::NewGuid());
    SetAppIdentifier(Application::Identifier());
    SetAppVersion(Application::Version());
    SetDataPath(Application::DataPath());
    SetPersistentDataPath(Application::PersistentDataPath());
    SetStreamingAssetsPath(Application::StreamingAssetsPath());
    SetTemporaryCachePath(Application::TemporaryCachePath());
    // Must follow SetAppIdentifier, because the lookup passes AppIdentifier() as the package name.
    SetAndroidVersionCode(GetAndroidVersionCode());
    SetEngineSystemLanguage(std::string(Engine::SystemLanguageName(Application::SystemLanguage())));

    // Keeps the value from before this run leaves its mark. On a first run nothing is stored, so 0
    // is read and kept, and since 0 < 1 the preference becomes 1. The next run reads 1, keeps it
    // and writes nothing. A first run is thus the one where FreshStartUp() gives 0.
    const std::int32_t freshStartUp = Engine::DevicePreferences::GetInt(FreshStartUpKey, 0);
    SetFreshStartUp(freshStartUp);
    if (freshStartUp < 1) {
        Engine::DevicePreferences::SetInt(FreshStartUpKey, 1);
        // Saved right away, so a run that ends abruptly still counts as the first.
        Engine::DevicePreferences::Save();
    }
}

// Goes from the player's current activity to its package manager and on to the package information
// that holds the code. A standard exception on the way becomes a warning and the result 0, so
// InitOnLoad carries on with its remaining steps.
std::int32_t AppContextUtility::GetAndroidVersionCode() {
    try {
        const auto player = Java::JavaBridge::Current().FindClass(Java::kPlayerClassName);
        const Java::JavaObject activity =
            Required(player->GetStaticObjectField(Java::kCurrentActivityField), "current activity");
        const Java::JavaObject packageManager = Required(activity->CallObject("getPackageManager"), "package manager");
        // The second argument is the flags of Android's getPackageInfo; 0 asks for no optional
        // parts, and the version code is among the basic ones. It is written as a 32-bit integer
        // to match the Java int parameter.
        const std::array<Java::JavaValue, 2> args = {AppIdentifier(), std::int32_t{0}};
        const Java::JavaObject packageInfo =
            Required(packageManager->CallObject("getPackageInfo", args), "package information");
        return packageInfo->GetIntField("versionCode");
    } catch (const std::exception& e) {
        Engine::Console::LogWarning(std::string("Can not read the Android version code: ") + e.what());
        return 0;
    }
}

}  // namespace EngineFramework

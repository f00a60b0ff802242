// A process of its own for the application-context tests: starts the engine
// on the folder it is given (the application's files and its device
// preferences live there), lets the first scene load run the load-time
// hooks, reloads the scene, and prints what the hooks recorded as JSON.
#include "engine/EngineFrameworkTypes.h"
#include "engine/context/AppContextUtility.h"
#include "engine/context/ThreadHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/DevicePreferences.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;
using EngineFramework::AppContextUtility;
using EngineFramework::ThreadHelper;

int main(int argc, char** argv) {
    // A wrong argument count ends with status 2, which the calling test reports because it expects
    // 0.
    if (argc != 2) return 2;
    const fs::path folder = argv[1];
    Engine::ApplicationInfo info;
    info.identifier = "com.corvel.helper";
    info.version = "4.5.6";
    info.dataPath = (folder / "data").string();
    info.persistentDataPath = (folder / "persistent").string();
    info.streamingAssetsPath = (folder / "streaming").string();
    info.temporaryCachePath = (folder / "cache").string();
    info.systemLanguage = Engine::SystemLanguage::French;
    // The hooks record these values during the first scene load, so they have to be in place
    // before it.
    Engine::Application::Configure(info);
    Engine::Reset();
    EngineFramework::RegisterEngineFrameworkTypes();
    // Read before any scene load, while no hook has recorded a main thread yet; the test expects
    // false.
    const bool mainThreadBeforeHooks = ThreadHelper::IsInMainThread();

    fs::create_directories(folder / "scenes");
    // The temporary stream closes at the end of the statement, so the scene file is complete
    // before it is loaded.
    std::ofstream(folder / "scenes" / "Start.json") << R"({"objects": [{"name": "Entry"}]})";
    Engine::Scenes::AddSource(Engine::Scenes::FolderSource(folder / "scenes"));
    Engine::Scenes::LoadScene("Start");
    Engine::RunFrame();
    // Copied between the two loads, so the test can tell whether the reload changed it.
    const std::string guid = AppContextUtility::StartupGuid();
    Engine::Scenes::LoadScene("Start");
    Engine::RunFrame();

    // Starts as true, the answer the test rejects, so the thread has to write false. The join
    // makes that write visible here.
    bool poolThread = true;
    std::thread([&] { poolThread = ThreadHelper::IsInMainThread(); }).join();

    // The test looks these keys up by name, so a rename has to be made on both sides. The fallback
    // of -1 tells a missing flag from a stored 0 or 1.
    const nlohmann::json out = {
        {"guid", guid},
        {"guidAfterReload", AppContextUtility::StartupGuid()},
        {"freshStartUp", AppContextUtility::FreshStartUp()},
        {"storedFlag", Engine::DevicePreferences::GetInt(AppContextUtility::FreshStartUpKey, -1)},
        {"versionCode", AppContextUtility::AndroidVersionCode()},
        {"identifier", AppContextUtility::AppIdentifier()},
        {"version", AppContextUtility::AppVersion()},
        {"language", AppContextUtility::EngineSystemLanguage()},
        {"persistentDataPath", AppContextUtility::PersistentDataPath()},
        {"streamingAssetsPath", ThreadHelper::EngineStreamingAssetsPath()},
        {"temporaryCachePath", ThreadHelper::EngineTemporaryCachePath()},
        {"mainThreadBeforeHooks", mainThreadBeforeHooks},
        {"mainThread", ThreadHelper::IsInMainThread()},
        {"poolThread", poolThread},
    };
    // The caller parses the whole output as one JSON document, so nothing else may be printed.
    std::cout << out.dump() << '\n';
    return 0;
}

// corvel-client: the client core on this machine, with the engine's and the
// platform's stand-ins. It boots the start scene of its data folder and runs
// frames at the target frame rate until it is asked to quit. Without a
// manifest URL it serves itself the sample content from an embedded dev
// server on 127.0.0.1.
#include "DevServer.h"
#include "TerminalView.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/analytics/GAReportUtility.h"
#include "engine/io/NativeAssetPlugin.h"
#include "engine/server/BuiltInServerConfig.h"
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "gameplay/GameplayTypes.h"
#include "launch/LaunchTypes.h"
#include "media/MediaTypes.h"
#include "net/NetTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/app/LoadTimeHooks.h"
#include "platform/java/JavaBridge.h"
#include "platform/script/ScriptHost.h"
#include "platform/java/JavaClassPaths.h"
#include "platform/java/JavaPlayer.h"
#include "platform/java/JniJavaBridge.h"
#include "render/RegisterRenderTypes.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "ui/UITypes.h"
#include "ui/engine/UIEngineTypes.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

namespace {

// Set by the signal handler and polled by the frame loop. A handler may do very little, so it only
// raises this flag and Run does the actual quitting.
std::atomic<bool> gStop{false};

extern "C" void OnStopSignal(int) { gStop.store(true); }

// Flushes with each line, so start-up progress shows at once even when the output is piped.
void Stage(std::string_view line) { std::cout << "[corvel-client] " << line << std::endl; }

// The parsed command line. Without frames the loop runs until asked to quit; without manifestUrl
// Run starts the embedded server.
struct Options {
    std::filesystem::path data = CORVEL_CLIENT_DATA_DIR;
    std::optional<long> frames;
    std::optional<std::string> manifestUrl;
};

// Slow enough that the download's progress can be watched, quick enough
// for a run of a few seconds.
constexpr std::int64_t kEmbeddedBytesPerSecond = 2 * 1024 * 1024;
// Given both to the chat service, which refuses an opening with another app id, and to the script
// host's settings, so the two sides agree.
constexpr std::int32_t kEmbeddedChatAppId = 7;
constexpr std::int64_t kEmbeddedChatServerId = 3;

// The embedded chat service's secret, new for every run and kept in memory.
std::string NewChatSecret() {
    // 32 random bytes become a secret of 64 hex digits.
    unsigned char bytes[32];
    // OpenSSL reports success with 1 only; on anything else the start is given up, since the
    // buffer would hold no usable random bytes.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the chat secret");
    static constexpr char hex[] = "0123456789abcdef";
    std::string secret;
    for (const unsigned char b : bytes) {
        // High half first, so the byte 0xA3 becomes "a3".
        secret.push_back(hex[b >> 4]);
        secret.push_back(hex[b & 0xF]);
    }
    return secret;
}

// Help goes to the standard output with status 0, mistakes to the error output with the caller's
// status. It never returns, so ParseOptions needs no error result.
[[noreturn]] void Usage(int status) {
    (status == 0 ? std::cout : std::cerr)
        << "usage: corvel-client [--data FOLDER] [--frames N] [--manifest-url URL]\n"
           "  --data FOLDER       the folder with client.json and the start scene (default: the built-in one)\n"
           "  --frames N          quit after N frames\n"
           "  --manifest-url URL  the manifest server (https, or http on this machine); without it an\n"
           "                      embedded dev server on 127.0.0.1 serves the sample content\n"
           "SIGINT and SIGTERM ask the client to quit.\n";
    std::exit(status);
}

// When an option is repeated, the last one wins. Each branch steps i over its value, so that the
// value is not read as an option itself.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") Usage(0);
        // Every option but help takes a value, so a last argument without one ends here, whether
        // its name is known or not.
        if (i + 1 >= argc) Usage(2);
        if (arg == "--data") {
            options.data = argv[++i];
        } else if (arg == "--frames") {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            // Refuses text without digits ("abc"), trailing text ("10x") and negative numbers. 0
            // is accepted and makes the loop quit before its first frame.
            if (end == argv[i] || *end != '\0' || frames < 0) Usage(2);
            options.frames = frames;
        } else if (arg == "--manifest-url") {
            options.manifestUrl = argv[++i];
        } else {
            Usage(2);
        }
    }
    return options;
}

// An unreadable file and malformed JSON both throw, which main turns into a message and exit
// status 1.
nlohmann::json ReadConfiguration(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return nlohmann::json::parse(in);
}

// Run calls this before the load-time hooks and the start scene, so the types are registered by
// the time either of them looks one up.
void RegisterTypes() {
    Framework::RegisterFrameworkTypes();
    EngineFramework::RegisterEngineFrameworkTypes();
    EngineSdkConverter::SDK::RegisterSdkTypes();
    Framework::Net::RegisterNetTypes();
    Framework::UI::RegisterUITypes();
    EngineFramework::RegisterUIEngineTypes();
    Framework::RegisterMediaTypes();
    Framework::RegisterGameplayTypes();
    Corvel::RegisterLaunchTypes();
    RegisterRenderTypes();
}

// Uses at() throughout, so a missing key throws and stops the start instead of installing an
// incomplete set of servers.
void InstallConfiguration(const nlohmann::json& config) {
    const nlohmann::json& servers = config.at("servers");
    EngineFramework::BuiltInServers builtIn;
    builtIn.ManifestUrl = servers.at("manifestUrl").get<std::string>();
    builtIn.SDKUrl = servers.at("sdkUrl").get<std::string>();
    builtIn.AlternativeSDKUrl = servers.at("alternativeSdkUrl").get<std::string>();
    builtIn.WebUrl = servers.at("webUrl").get<std::string>();
    const nlohmann::json& old = servers.at("oldServerClient");
    builtIn.OldServerClient = {old.at("manifestUrl").get<std::string>(), old.at("sdkUrl").get<std::string>(),
                               old.at("webUrl").get<std::string>()};
    EngineFramework::BuiltInServerConfig::Install(std::move(builtIn));
    const nlohmann::json& analytics = config.at("analytics");
    Framework::Engine::GAReportUtility::Configure(analytics.at("projectId").get<std::string>(),
                                                analytics.at("clientId").get<std::string>());
}

// The stand-in of the package's native reader serves the application package
// built beside the program.
void UseApplicationPackage(const std::filesystem::path& archive) {
    using SetPackage = std::int32_t(const char*);
    // Resolve gives an untyped address, so the signature written above must match the library's
    // function exactly: one C string in, 0 returned on success.
    auto* set = reinterpret_cast<SetPackage*>(Framework::NativeAssetPlugin::Resolve("NativeIO_StandIn_SetPackage"));
    if (set(archive.c_str()) != 0) throw std::runtime_error("cannot open the application package " + archive.string());
}

// Brings the client up in a fixed order, runs the frame loop and takes everything down again. A
// failure on the way up leaves as an exception; the return value is the application's exit code.
int Run(const Options& options) {
    nlohmann::json config = ReadConfiguration(options.data / "client.json");
    std::unique_ptr<Corvel::Dev::DevServer> devServer;
    if (options.manifestUrl) {
        // Both branches overwrite the manifest URL, so the one in client.json does not reach
        // InstallConfiguration.
        config["servers"]["manifestUrl"] = *options.manifestUrl;
    } else {
        Corvel::Dev::DevServer::Options serverOptions;
        serverOptions.contentFolder = CORVEL_SAMPLE_CONTENT_HOST;
        serverOptions.bytesPerSecond = kEmbeddedBytesPerSecond;
        // One write per line: the server's threads share the terminal with the client's output.
        serverOptions.log = [](std::string_view line) {
            std::cerr << ("[corvel-devserver] " + std::string(line) + "\n") << std::flush;
        };
        // The chat service gets a copy and the script host the original: the client has to sign
        // its opening with the secret the service checks against.
        std::string secret = NewChatSecret();
        // Takes its copy of the log function here, before the options are moved into the server on
        // the next line.
        serverOptions.chat = std::make_shared<Corvel::Dev::ChatService>(kEmbeddedChatAppId, secret, serverOptions.log);
        devServer = std::make_unique<Corvel::Dev::DevServer>(std::move(serverOptions));
        // Asked of the server once it is built, as is the port for the chat address below, so
        // neither is fixed in the configuration.
        config["servers"]["manifestUrl"] = devServer->ManifestUrl();
        Engine::ScriptHost::SetChatSettings(Engine::ScriptHost::ChatSettings{
            "ws://127.0.0.1:" + std::to_string(devServer->Port()) + "/chat", kEmbeddedChatAppId, kEmbeddedChatServerId,
            std::move(secret)});
        Stage("embedded dev server on " + devServer->BaseUrl() + ", chat on /chat");
    }
    // Identifier and version have defaults, so unlike the server addresses they may be left out of
    // client.json.
    Engine::ApplicationInfo info = Engine::ApplicationInfo::FromEnvironment(
        config.value("identifier", std::string("com.corvel.client")), config.value("version", std::string("1.0.0")));
    info.dataPath = options.data.string();
    Engine::Application::Configure(info);
    Engine::Reset();
    // The resources built into the application, such as the in-loading texts.
    Engine::BuiltinResources::SetRoot(CORVEL_CLIENT_RESOURCES_DIR);
    Stage("application configured: data " + info.dataPath + ", persistent " + info.persistentDataPath);

    Java::JniJavaBridge::Options jvm;
    jvm.classPath.push_back(Java::JavaClassPaths::SdkDouble());
    const std::unique_ptr<Java::JniJavaBridge> bridge = Java::JniJavaBridge::Embed(std::move(jvm));
    // Only a raw pointer is handed over; the bridge belongs to this function, so the pointer is
    // cleared again during shutdown.
    Java::JavaBridge::SetCurrent(bridge.get());
    EngineSdkConverter::SDK::JavaMessageRoute::Connect(*bridge);
    // Off the phone the host starts the activity the game runs in.
    const Java::JavaValue activity[] = {Java::JavaValue(info.identifier),
                                        Java::JavaValue(config.value("versionCode", std::int32_t{1}))};
    bridge->FindClass(Java::kPlayerClassName)->CallStatic("startActivity", activity);
    // The package is looked for in the folder of the native library: a library at /opt/x/lib.so
    // means /opt/x/app.apk.
    UseApplicationPackage(std::filesystem::path(Framework::NativeAssetPlugin::Path()).parent_path() / "app.apk");
    Stage("Java bridge embedded with the platform SDK's double, activity started");

    RegisterTypes();
    Stage("types registered");
    Engine::LoadTimeHooks::Run(Engine::LoadStage::BeforeSceneLoad);
    Stage("load-time hooks run");
    // Done before the start scene is loaded, so its objects find the servers and analytics ids in
    // place when they wake.
    InstallConfiguration(config);
    Stage("built-in servers and analytics ids installed");

    Engine::Scenes::AddSource(Engine::Scenes::FolderSource(options.data / "scenes"));
    const std::string startScene = config.value("startScene", std::string("Start"));
    Engine::Scenes::LoadScene(startScene);
    Stage("start scene \"" + startScene + "\" loading");

    // Set after the Java bridge is embedded, so these handlers are the ones in force during the
    // loop even if the JVM installed its own.
    std::signal(SIGINT, &OnStopSignal);
    std::signal(SIGTERM, &OnStopSignal);
    Stage("running; SIGINT or SIGTERM quits");
    // Output sent to a file or a pipe is not a terminal and gets plain lines instead of a bar
    // redrawn in place.
    CorvelClient::TerminalView view(std::cout, ::isatty(STDOUT_FILENO) == 1);
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    while (!Engine::Application::QuitRequested()) {
        if (gStop.load()) {
            Engine::Application::Quit(0);
            break;
        }
        // Checked before the frame runs, so exactly N frames happen: with 3, the frames counted 0,
        // 1 and 2 run and the next pass quits.
        if (options.frames && frames >= *options.frames) {
            Engine::Application::Quit(0);
            break;
        }
        Engine::RunFrame();
        view.Frame();
        // The start scene goes live at the end of the first frame, and the
        // entry starts the registry as it wakes.
        if (++frames == 1) {
            Stage(Framework::FrameworkManager::IsValid() ? "entry started the registry"
                                                         : "the entry did not start the registry");
        }
        const int rate = Engine::Application::TargetFrameRate();
        if (rate > 0) {
            // Adds to the previous deadline rather than to the current time, so the time a frame
            // takes does not slow the rate. At 60 frames a second the step is 16,666,666 ns; after
            // a slow frame the deadline has passed and the loop catches up without sleeping.
            next += std::chrono::nanoseconds(1'000'000'000 / rate);
            std::this_thread::sleep_until(next);
        } else {
            // Without a target rate there is no sleep, but the deadline keeps up with the clock,
            // so a rate set later does not begin with a backlog of missed frames.
            next = std::chrono::steady_clock::now();
        }
    }
    // Has to come before the reset below, while the event manager still exists to unsubscribe
    // from.
    view.Close();
    Stage("quitting after " + std::to_string(frames) + " frames");
    // Tearing the scene down destroys the entry, which shuts the registry
    // and the log down.
    Engine::Reset();
    // Withdrawn after the scene is torn down, whose objects may still call Java, and before the
    // bridge is destroyed on return.
    Java::JavaBridge::SetCurrent(nullptr);
    Engine::ScriptHost::SetChatSettings(std::nullopt);
    // Stopped after the engine's side has been torn down, so the server outlives the scene that
    // talks to it. With a manifest URL given there is none.
    if (devServer) devServer->Stop();
    Stage("shut down");
    return Engine::Application::ExitCode();
}

}  // namespace

// Wrong arguments end the process with status 2 inside ParseOptions; anything that throws in Run
// is reported here and gives status 1.
int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "[corvel-client] failed: " << e.what() << std::endl;
        return 1;
    }
}

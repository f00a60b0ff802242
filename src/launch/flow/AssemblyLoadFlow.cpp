/*
 * Brings the product's script code into the runtime and starts it. OnEnter publishes the
 * start-game stage and kicks off LoadAsync, which lets one load run at a time and calls CallEntry
 * once a load has succeeded. LoadAll goes through two binary name lists, metadata images first and
 * script modules second, and hands over each image in list order. The load state sits in
 * file-level statics, so it outlasts the flow object and a later entry can wait for a running load
 * or skip a finished one.
 */
#include "launch/flow/AssemblyLoadFlow.h"

#include "engine/entry/GameEntry.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "launch/flow/LaunchFailures.h"
#include "launch/flow/PackageModuleDigests.h"
#include "launch/flow/UpdateFlow.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/engine/Time.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/engine/services/Console.h"
#include "platform/script/ScriptRuntime.h"

#include <any>
#include <functional>
#include <optional>

namespace Corvel {

using Framework::FrameworkManager;
using Framework::Asset::IAssetHandle;

namespace {

// Goes up before the first image is requested and stays up after a failed load, so it does not
// prove that the modules are in; sLoadComplete does.
bool sHasLoaded = false;
// Set once every image of a load went in; only then is `Start` called.
bool sLoadComplete = false;
// Empty until the first load begins. Each attempt puts its own completion here, and later
// LoadAsync calls wait on it.
std::optional<Framework::Completion<>> sLoad;

// Releases the handle however the load step ends.
class HeldAsset {
public:
    explicit HeldAsset(IAssetHandle<Engine::TextAsset> handle) : mHandle(handle) {}
    ~HeldAsset() {
        if (mHandle) mHandle->Release();
    }
    // A copy would release the same handle a second time when it is destroyed.
    HeldAsset(const HeldAsset&) = delete;
    HeldAsset& operator=(const HeldAsset&) = delete;
    const IAssetHandle<Engine::TextAsset>& Get() const noexcept { return mHandle; }

    // The loaded text asset; raises naming the asset when the load failed.
    std::shared_ptr<Engine::TextAsset> Asset() const {
        // A missing handle and a handle without an object end in the same exception; only the
        // reason text differs.
        auto asset = mHandle ? mHandle.AssetObject() : nullptr;
        if (asset == nullptr) {
            const std::string error = mHandle ? mHandle->Error() : std::string("no handle");
            throw Framework::FrameworkException("Can not load text asset '" + (mHandle ? mHandle->AssetName() : "") +
                                                "' of package '" + UpdateFlow::PackageName + "': " + error);
        }
        return asset;
    }

private:
    IAssetHandle<Engine::TextAsset> mHandle;
};

IAssetHandle<Engine::TextAsset> LoadText(const std::string& assetName) {
    auto* assets = FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (assets == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return assets->LoadAssetAsync<Engine::TextAsset>(UpdateFlow::PackageName, assetName, {});
}

void LogCostTime(double startSeconds) {
    Engine::Console::Log("[LARK]AssemblyLoadFlow OnEnter cost time: " +
                         std::to_string(Engine::Time::RealtimeSinceStartupAsDouble() - startSeconds));
}

}  // namespace

bool AssemblyLoadFlow::AssembilyHasLoaded() noexcept { return sHasLoaded; }

const Framework::Completion<>* AssemblyLoadFlow::CurrentLoad() noexcept { return sLoad ? &*sLoad : nullptr; }

void AssemblyLoadFlow::ResetForTesting() {
    sHasLoaded = false;
    sLoadComplete = false;
    sLoad.reset();
}

std::vector<std::string> AssemblyLoadFlow::ReadNames(const Engine::TextAsset& textAsset) {
    return ReadNames(textAsset.Bytes());
}

std::vector<std::string> AssemblyLoadFlow::ReadNames(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> names;
    Framework::IO::SpanReader reader(bytes);
    if (reader.Remaining() < 4) return names;
    // The count only bounds the loop and reserves no memory, so a huge count over few bytes ends
    // as soon as fewer than 4 bytes are left. Example: count 2, length 1, "A", length 5, "BC"
    // gives "A" and then "BC", because the second name takes min(5, 2) = 2 bytes.
    const std::int32_t count = reader.ReadInt32();
    for (std::int32_t i = 0; i < count && reader.Remaining() >= 4; ++i) names.push_back(DoReadNameString(reader));
    return names;
}

std::string AssemblyLoadFlow::DoReadNameString(Framework::IO::SpanReader& reader) {
    const std::int32_t length = reader.ReadInt32();
    // Must come before the cast to size_t: -1 would turn into a huge value there and the name
    // would swallow all the bytes left.
    if (length < 0) throw Framework::FormatException("A name of the list has the negative length " + std::to_string(length) + ".");
    const auto take = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(length), reader.Remaining()));
    const auto bytes = reader.ReadBytes(take);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void AssemblyLoadFlow::OnEnter() {
    const double start = Engine::Time::RealtimeSinceStartupAsDouble();
    TrackFlowStart("AssemblyLoadFlow");
    if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
        events->Publish(this, UpdateEventArgs::Create(UpdateStage::StartGame));
    }
    const Framework::Task<> load = LoadAsync();
    // The callback captures nothing, so it can still run after the flow has been left. It reports
    // with retrying false, since a failed load is done again only when the flow is entered again.
    load.GetCompletion().OnCompleted([](const Framework::Completion<>& done) {
        if (!done.HasError()) return;
        try {
            std::rethrow_exception(done.Error());
        } catch (const std::exception& e) {
            Engine::Console::LogException(e);
            LaunchFailures::Report("script modules", e.what(), false);
        } catch (...) {
            Engine::Console::LogError("Unknown exception in the script-module load.");
            LaunchFailures::Report("script modules", "an unknown error", false);
        }
    });
    // Measures OnEnter alone; the load may still be waiting for its assets at this point.
    LogCostTime(start);
}

Framework::Task<> AssemblyLoadFlow::LoadAsync() {
    // A restart while a load runs waits for it; a failed load is done again.
    while (!sLoadComplete) {
        // A waiter goes round the loop again after the running load ends: it leaves the loop if
        // that load succeeded and starts its own if it failed. The copy keeps the completion
        // usable even when sLoad is replaced or reset meanwhile.
        if (sLoad && !sLoad->IsDone()) {
            const Framework::Completion<> running = *sLoad;
            co_await running;
            continue;
        }
        sHasLoaded = true;
        // Stored before LoadAll starts, so that a LoadAsync call made during the load finds it
        // running and does not begin a second one.
        Framework::Completion<> mine;
        sLoad = mine;
        const Framework::Task<> all = LoadAll();
        const Framework::Completion<> outcome = all.GetCompletion();
        if (!outcome.IsDone()) {
            // The outcome carries the error on; awaiting it would rethrow here.
            Framework::Completion<> settled;
            outcome.OnCompleted([settled](const Framework::Completion<>&) mutable { settled.TrySetResult(); });
            co_await settled;
        }
        // Marked before waiters resume, so that they start rather than load.
        sLoadComplete = !outcome.HasError();
        // Waiters are woken with a plain result even after a failure, so they try again instead of
        // receiving this attempt's error. That error goes to this attempt's own caller through
        // Result below, and CallEntry is then not reached.
        mine.TrySetResult();
        outcome.Result();
    }
    CallEntry();
}

Framework::Task<> AssemblyLoadFlow::LoadAll() {
    // A digest source that is already installed is kept. This has to happen before the first image
    // is handed to the runtime.
    if (!Engine::ScriptRuntime::HasDigestSource()) {
        Engine::ScriptRuntime::SetDigestSource(PackageModuleDigests::Source(UpdateFlow::PackageName));
    }
    {
        const HeldAsset aotInfo(LoadText("assembly_aotinfo"));
        co_await aotInfo.Get()->Task();
        // The names are copied strings, so the loop does not depend on the text asset they were
        // read from. Each image is held for one round only and released before the next is
        // requested.
        for (const std::string& name : ReadNames(*aotInfo.Asset())) {
            const HeldAsset image(LoadText(name));
            co_await image.Get()->Task();
            Engine::ScriptRuntime::LoadMetadata(image.Asset()->Bytes(), true);
        }
    }
    {
        const HeldAsset assemblyNames(LoadText("assembly_names"));
        co_await assemblyNames.Get()->Task();
        // Runs after all metadata images are in. An exception for one image ends the whole load,
        // and the modules after it are not tried.
        for (const std::string& name : ReadNames(*assemblyNames.Asset())) {
            const HeldAsset image(LoadText(name));
            co_await image.Get()->Task();
            Engine::ScriptRuntime::LoadModule(name, image.Asset()->Bytes());
        }
    }
    // Comes after the last module, so that the type lookup in CallEntry works on the refreshed
    // set.
    Framework::Utility::Assembly::RefreshAssemblies();
}

// Runs once for each LoadAsync call that gets past the loop, so a restart calls Start again
// without loading the modules again.
void AssemblyLoadFlow::CallEntry() {
    const Framework::Type* type = Framework::Utility::Assembly::GetType("Corvel.GameStart");
    if (type == nullptr) throw Framework::FrameworkException("Can not find type 'Corvel.GameStart'.");
    const Framework::StaticMethod* start = type->FindStaticMethod("Start");
    if (start == nullptr) throw Framework::FrameworkException("Corvel.GameStart has no static method 'Start'.");
    std::any result = (*start)({});
    std::function<void()> stop;
    // Start may return nothing, which leaves the stop callback empty. The pointer form of any_cast
    // gives null for another type instead of throwing, so the error can name the method.
    if (result.has_value()) {
        auto* action = std::any_cast<std::function<void()>>(&result);
        if (action == nullptr) throw Framework::FrameworkException("Corvel.GameStart.Start did not return an action.");
        stop = std::move(*action);
    }
    // Assigned even when empty, so that a callback from an earlier run does not stay behind.
    EngineFramework::GameEntry::DynamicAssemblyStopCallback = std::move(stop);
}

void AssemblyLoadFlow::OnExit(bool isShutdown) {
    FlowBase::OnExit(isShutdown);
    if (!isShutdown) RemoveFlow<AssemblyLoadFlow>();
    TrackFlowEnd("AssemblyLoadFlow");
}

}  // namespace Corvel

/*
 * Serves assets, raw files and scenes out of bundles that lie in a folder, a download cache or, in
 * the editor, memory. InitializeAsync picks the play mode and must finish with a manifest before
 * loads can work. A load takes a Snapshot of the manifest and goes through Run; its work acquires
 * and decodes bundles, and its finisher completes the handle. An asynchronous load that lacks a
 * file throws NeedsFetch, which makes RunOnWorker release its bundles, fetch the file through
 * FetchThen and start over. Open bundles are counted in mBundles under mMutex and given back
 * through ReleaseBundles.
 */
#include "platform/packages/runtime/ResourcePackage.h"

#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/Digest.h"
#include "platform/packages/build/PackageBuilder.h"
#include "platform/packages/runtime/ContentPackages.h"
#include "platform/packages/runtime/StreamSource.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <future>

namespace Packages {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Throws the one type that Open, Decode and ReadRawFile catch to check whether a cached file is
// damaged.
[[noreturn]] void Fail(const std::string& what) { throw Framework::FormatException(what); }

// "ui/icons/a.png" gives "a.png"; a location without a slash is returned whole.
std::string LastPart(std::string_view location) {
    const auto slash = location.rfind('/');
    return std::string(slash == std::string_view::npos ? location : location.substr(slash + 1));
}

// A view into `bytes`, without a copy: it is good just as long as the vector lives unchanged.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Json ParseMeta(const std::vector<std::uint8_t>& bytes, const std::string& place) {
    // The last argument turns off exceptions: bad JSON comes back as a discarded value, which is
    // no object either, so one test covers both cases.
    Json json = Json::parse(AsText(bytes), nullptr, false);
    if (!json.is_object()) Fail(place + ": damaged asset description");
    return json;
}

// Reads x, y, width and height. The rect may touch the texture's edge but not cross it: in a
// texture 64 wide, x 48 with width 16 passes and width 17 fails. Fractions such as 1.5 are
// refused, and so is a width or height of 0.
Engine::Rect ReadRect(const Json& value, const Engine::Texture2D& texture, const std::string& place) {
    if (!value.is_array() || value.size() != 4) Fail(place + ": damaged rect");
    std::int64_t r[4];
    for (int i = 0; i < 4; ++i) {
        if (!value[i].is_number_integer()) Fail(place + ": damaged rect");
        r[i] = value[i].get<std::int64_t>();
    }
    if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > texture.Width() || r[1] + r[3] > texture.Height()) {
        Fail(place + ": rect lies outside its texture");
    }
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])};
}

std::string ReadSmallFile(const fs::path& file) {
    const auto bytes = ReadFileBytes(file);
    return std::string(AsText(bytes));
}

bool Matches(const Framework::SharedObject& object, const Framework::Type& type) {
    // An empty object never matches. Otherwise its type must be the wanted one or assignable to
    // it.
    return object && (object.GetType() == &type || (object.GetType() && type.IsAssignableFrom(*object.GetType())));
}

// A package's version, hash file and manifest in `folder`, checked against
// each other.
Manifest LoadSavedManifest(const fs::path& folder, const std::string& name) {
    // The version file comes first because its text forms the names of the other two files.
    const std::string version = ParseVersionFile(ReadSmallFile(folder / VersionFileName(name)), VersionFileName(name));
    const std::string manifestName = ManifestFileName(name, version);
    const auto manifestBytes = ReadFileBytes(folder / manifestName);
    const std::string hash = ParseHashFile(ReadSmallFile(folder / HashFileName(name, version)), HashFileName(name, version));
    // The hash is checked before parsing, so the parser sees just the bytes the hash file vouches
    // for.
    if (Sha256Hex(manifestBytes) != hash) Fail(manifestName + ": does not match its hash file");
    auto manifest = ParseManifest(AsText(manifestBytes), manifestName);
    // File names alone prove nothing about the content: a manifest put under another version's
    // name is refused here.
    if (manifest.package != name || manifest.version != version) Fail(manifestName + ": names another package or version");
    return manifest;
}

}  // namespace

// The worker's half of a load, handed to the finisher on the main thread. `subAssets` and
// `subAssetNames` run in parallel, index by index. For a template `object` stays empty and
// `templateText` is set instead.
struct ResourcePackage::Decoded {
    Framework::SharedObject object;
    std::vector<Framework::SharedObject> subAssets;
    std::vector<std::string> subAssetNames;
    std::string templateText;  // read into a template on the main thread
};

// Builds a `work` closure for the chosen mode, runs it on the package worker and takes its result
// over on the main thread. The closure captures copies of paths and names, not the package's
// fields, so it shares no state with the main thread. Mode, remote and cache are set before this
// returns; the manifest only once the operation finishes.
std::shared_ptr<InitializationOperation> ResourcePackage::InitializeAsync(InitializeParameters parameters) {
    auto op = std::make_shared<InitializationOperation>();
    op->mPackageName = mName;
    // Each parameter type must derive from CommonParameters, as the visitor returns the base part
    // of whichever one is held.
    const auto& common = std::visit([](const auto& p) -> const CommonParameters& { return p; }, parameters);
    mDecryption = common.DecryptionServices;
    mAutoDestroy = common.AutoDestroyAssetProvider;

    struct Loaded {
        std::optional<Manifest> manifest;
        fs::path folder;
        std::map<std::string, std::vector<std::uint8_t>> simulated;
    };
    std::function<Loaded()> work;
    if (const auto* editor = std::get_if<EditorSimulateModeParameters>(&parameters)) {
        mMode = Mode::Editor;
        if (!Engine::Application::IsEditor()) {
            op->Finish("EditorSimulateMode runs only in the editor.");
            return op;
        }
        const fs::path description = editor->SimulateManifestFilePath;
        work = [description] {
            const std::string text = ReadSmallFile(description);
            // The editor builds the package in memory at each start, so no bundle file has to
            // exist on disk.
            auto built = BuildPackage(description.parent_path(), text, description.filename().string(), {}, StoredForm::Plain);
            Loaded loaded{std::move(built.manifest), {}, {}};
            // Keyed by bundle name, which is how Open and ReadRawFile look them up; the open
            // readers in mBundles are keyed by file name.
            for (auto& b : built.bundles) loaded.simulated[b.info.name] = std::move(b.bytes);
            return loaded;
        };
    } else if (std::holds_alternative<OfflinePlayModeParameters>(parameters)) {
        mMode = Mode::Offline;
        const fs::path folder = fs::path(Engine::Application::StreamingAssetsPath()) / mName;
        const std::string name = mName;
        work = [folder, name] { return Loaded{LoadSavedManifest(folder, name), folder, {}}; };
    } else {
        // Host mode keeps its downloads; web mode has no built-in files and
        // caches only for the session.
        const bool host = std::holds_alternative<HostPlayModeParameters>(parameters);
        mMode = host ? Mode::Host : Mode::Web;
        mRemote = host ? std::get<HostPlayModeParameters>(parameters).RemoteServices
                       : std::get<WebPlayModeParameters>(parameters).RemoteServices;
        mBuildinQuery = host ? std::get<HostPlayModeParameters>(parameters).BuildinQueryServices
                             : std::get<WebPlayModeParameters>(parameters).BuildinQueryServices;
        // The two modes cache under different roots, each in a folder of the package's own, so
        // packages do not mix their files.
        mCache = fs::path(host ? Engine::Application::PersistentDataPath() : Engine::Application::TemporaryCachePath()) /
                 "ContentPackages" / mName;
        const fs::path builtin = host ? fs::path(Engine::Application::StreamingAssetsPath()) / mName : fs::path();
        const fs::path cache = mCache;
        const std::string name = mName;
        // Looks in the cache first, then in the built-in files. A saved manifest from an earlier
        // update therefore wins over the one shipped with the application.
        work = [builtin, cache, name] {
            std::error_code ec;
            if (fs::exists(cache / VersionFileName(name), ec)) {
                try {
                    return Loaded{LoadSavedManifest(cache, name), builtin, {}};
                } catch (const std::exception& e) {
                    // A damaged save must not stop every later start: it is
                    // dropped and the start goes on as if none were saved.
                    Framework::Log::Warning("{0}: the saved manifest is dropped ({1}).", cache.string(), std::string(e.what()));
                    // Removing the version file is enough: the lookup starts with it, so the
                    // manifest and hash beside it are no longer found.
                    fs::remove(cache / VersionFileName(name), ec);
                }
            }
            if (!builtin.empty() && fs::exists(builtin / VersionFileName(name), ec)) {
                return Loaded{LoadSavedManifest(builtin, name), builtin, {}};
            }
            // Nothing yet: the manifest update brings the first one.
            return Loaded{std::nullopt, builtin, {}};
        };
    }

    auto self = shared_from_this();
    ContentPackages::Schedule(0, [self, op, work = std::move(work)] {
        std::string error;
        std::shared_ptr<Loaded> loaded;
        try {
            // The loaded data sits behind a shared pointer so that the posted callback can be
            // copied without copying the bundles.
            loaded = std::make_shared<Loaded>(work());
        } catch (const std::exception& e) {
            error = e.what();
        }
        Engine::PostToMainThread([self, op, loaded, error] {
            if (loaded) {
                // No manifest is a valid result here: the package then has an empty version, and
                // loads fail until a manifest update has brought one.
                self->SetManifest(loaded->manifest ? std::make_shared<const Manifest>(std::move(*loaded->manifest)) : nullptr);
                self->mFolder = std::move(loaded->folder);
                self->mSimulated = std::move(loaded->simulated);
                op->mPackageVersion = self->GetPackageVersion();
                // The scene source stays registered, and a strong pointer in it would keep the
                // package alive for good. Once the package is gone the source just answers that it
                // has no such scene.
                std::weak_ptr<ResourcePackage> weak = self;
                Engine::Scenes::AddSource([weak](std::string_view location) -> std::optional<std::string> {
                    auto package = weak.lock();
                    if (!package) return std::nullopt;
                    const auto manifest = package->Snapshot();
                    if (!manifest) return std::nullopt;
                    // The pointer leads into the manifest, which the local shared pointer keeps
                    // alive even if an update replaces it meanwhile.
                    const AssetInfo* asset = FindAsset(*manifest, location);
                    if (!asset || asset->kind != AssetKind::Scene) return std::nullopt;
                    std::vector<std::string> acquired;
                    try {
                        // Loads synchronously, so a missing bundle is an error here and starts no
                        // fetch. If this call throws, it has already given back its own bundles
                        // and `acquired` is still empty.
                        acquired = package->AcquireFor(*manifest, *asset, true);
                        std::string key;
                        auto reader = package->Acquire(*manifest, asset->bundle, true, key);
                        acquired.push_back(key);
                        // The text is copied out of the bundle, so the bundles can go back right
                        // after the read.
                        auto bytes = reader->Read(location);
                        package->ReleaseBundles(acquired);
                        return std::string(AsText(bytes));
                    } catch (const std::exception&) {
                        package->ReleaseBundles(acquired);
                        throw;
                    }
                });
            }
            op->Finish(error);
        });
    });
    return op;
}

ResourcePackage::~ResourcePackage() { mStop.request_stop(); }

// Copies the shared pointer under the lock. A caller works on that one manifest to the end, even
// if SetManifest puts in another one while it runs.
ResourcePackage::ManifestPtr ResourcePackage::Snapshot() const {
    std::lock_guard lock(mMutex);
    return mManifest;
}

void ResourcePackage::SetManifest(ManifestPtr manifest) {
    std::lock_guard lock(mMutex);
    mManifest = std::move(manifest);
}

std::string ResourcePackage::GetPackageVersion() const {
    const auto manifest = Snapshot();
    return manifest ? manifest->version : std::string();
}

// A linear search that returns the first match. The pointer is into `manifest` and must not
// outlive it.
const AssetInfo* ResourcePackage::FindAsset(const Manifest& manifest, std::string_view location) {
    for (const auto& a : manifest.assets) {
        if (a.location == location) return &a;
    }
    return nullptr;
}

bool ResourcePackage::CheckLocationValid(std::string_view location) const {
    const auto manifest = Snapshot();
    return manifest && FindAsset(*manifest, location) != nullptr;
}

// Gives a digest just for raw file assets whose bundle is marked raw; other locations yield
// nothing.
std::optional<ResourcePackage::RawFileDigest> ResourcePackage::FindRawFileDigest(std::string_view location) const {
    const auto manifest = Snapshot();
    const AssetInfo* asset = manifest ? FindAsset(*manifest, location) : nullptr;
    if (!asset || asset->kind != AssetKind::RawFile) return std::nullopt;
    for (const auto& b : manifest->bundles) {
        if (b.name == asset->bundle && b.raw) return RawFileDigest{b.size, b.sha256};
    }
    return std::nullopt;
}

std::optional<std::string> ResourcePackage::TryGetSpriteAtlasName(std::string_view spriteName) const {
    const auto manifest = Snapshot();
    if (!manifest) return std::nullopt;
    for (const auto& [sprite, atlas] : manifest->spriteAtlases) {
        if (sprite == spriteName) return atlas;
    }
    return std::nullopt;
}

bool ResourcePackage::IsNeedDownloadFromRemote(std::string_view location) const {
    const auto manifest = Snapshot();
    const AssetInfo* asset = manifest ? FindAsset(*manifest, location) : nullptr;
    if (!asset) return false;
    // Bundles built in memory have no file, so LocalPath would wrongly call them missing.
    if (!mSimulated.empty()) return false;
    for (const auto& b : manifest->bundles) {
        // Looks at the asset's own bundle and not at its dependencies; a dependency may still have
        // to be fetched when this returns false.
        if (b.name == asset->bundle && !LocalPath(b)) return true;
    }
    return false;
}

std::size_t ResourcePackage::OpenBundleCount() const {
    std::lock_guard lock(mMutex);
    std::size_t n = 0;
    // Entries without a reader are not counted: their bundle is still being opened, or its file
    // was dropped as damaged.
    for (const auto& [name, b] : mBundles) n += b.reader ? 1 : 0;
    return n;
}

void ResourcePackage::UnloadUnusedAssets() {
    std::lock_guard lock(mMutex);
    // A loading entry may have no references yet, but Acquire is opening it without the lock and
    // others may wait for it, so it must stay.
    std::erase_if(mBundles, [](const auto& entry) { return entry.second.refs == 0 && !entry.second.loading; });
}

// Takes back one reference for each name in the list. A bundle acquired twice by one load is
// listed twice and must be released twice, so duplicates may not be removed.
void ResourcePackage::ReleaseBundles(const std::vector<std::string>& bundles) {
    std::lock_guard lock(mMutex);
    for (const auto& name : bundles) {
        auto it = mBundles.find(name);
        if (it == mBundles.end()) continue;
        // The decrement comes first so that it happens in any case. Without `mAutoDestroy` an
        // entry at zero stays open until UnloadUnusedAssets.
        if (--it->second.refs <= 0 && mAutoDestroy && !it->second.loading) mBundles.erase(it);
    }
}

// Where no usable file exists, this is the place the bundle would have: the cache if there is one,
// else the package folder.
fs::path ResourcePackage::BundlePath(const BundleInfo& info) const {
    if (auto local = LocalPath(info)) return *local;
    return mCache.empty() ? mFolder / info.fileName : mCache / info.fileName;
}

namespace {

bool HasSize(const fs::path& file, std::uint64_t size) {
    std::error_code ec;
    const auto actual = fs::file_size(file, ec);
    return !ec && actual == size;
}

}  // namespace

bool ResourcePackage::IsBuiltin(const BundleInfo& info) const {
    // The application's own list decides where a query service is given.
    if (mMode == Mode::Host && mBuildinQuery) return mBuildinQuery->Query(mName, info.fileName, std::to_string(info.crc32));
    return info.builtin;
}

// Answers where a bundle can be read now. Host mode tries the cache and then the built-in files,
// web mode the cache alone, and the other modes the package folder. Nothing returned means that it
// has to be fetched, or is missing where there is no server.
std::optional<fs::path> ResourcePackage::LocalPath(const BundleInfo& info) const {
    // A cached file of another size than the manifest's is as good as missing.
    if (mMode == Mode::Host || mMode == Mode::Web) {
        if (HasSize(mCache / info.fileName, info.size)) return mCache / info.fileName;
        if (mMode == Mode::Web || !IsBuiltin(info)) return std::nullopt;
    }
    // A damaged built-in file cannot be mended here; its load reports it.
    std::error_code ec;
    if (fs::exists(mFolder / info.fileName, ec)) return mFolder / info.fileName;
    return std::nullopt;
}

// Called after a read went wrong, to find out whether the file is to blame. It touches only files
// directly in the cache, as those can be fetched again. Returns true when the file was deleted.
bool ResourcePackage::DropIfDamaged(const BundleInfo& info, const fs::path& path, const std::string& why) {
    if (mCache.empty() || path.parent_path() != mCache) return false;
    std::string mismatch;
    try {
        const auto bytes = ReadFileBytes(path);
        // Size and SHA-256 are checked over the whole file. If they match, the bytes are what the
        // manifest promises, the error has another cause, and a new download would bring the same
        // bytes.
        mismatch = CheckBundleBytes(info, bytes);
    } catch (const std::exception& e) {
        mismatch = e.what();
    }
    if (mismatch.empty()) return false;
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (removed) {
        Framework::Log::Warning("{0}: deleted from the cache to be fetched again ({1}; {2}).", path.string(), why, mismatch);
    }
    std::lock_guard lock(mMutex);
    // The entry stays because loads may still hold references in its count. Without a reader, the
    // next Acquire opens the bundle anew.
    if (auto it = mBundles.find(info.fileName); it != mBundles.end()) it->second.reader = nullptr;
    return removed;
}

// Call this only from inside a catch block: the bare `throw` passes on the exception being
// handled, and without one the program ends. It never returns, so its callers need no return value
// after it.
void ResourcePackage::RethrowOrFetch(const BundleInfo& info, const fs::path& path, const std::string& why, bool sync) {
    if (DropIfDamaged(info, path, why) && !sync && (mMode == Mode::Host || mMode == Mode::Web)) throw NeedsFetch{info};
    throw;
}

// A stop source cannot be taken back, so bundle fetches begun after this get a token that is
// already stopped.
void ResourcePackage::CancelFetches() { mStop.request_stop(); }

// Joins requests for the same file: the first caller starts the transfer and later ones just add
// their callback to its list. All of them get the same error text, empty on success.
void ResourcePackage::FetchThen(const BundleInfo& info, std::function<void(std::string)> then) {
    {
        std::lock_guard lock(mMutex);
        auto [it, first] = mFetches.try_emplace(info.fileName);
        it->second.push_back(std::move(then));
        if (!first) return;
    }
    BundleFetch fetch;
    fetch.remote = mRemote;
    fetch.folder = mCache;
    fetch.info = info;
    fetch.stallTimeout = std::chrono::seconds(60);
    // Four tries beginning at 0 go to the main host, the fallback, the main host and the fallback.
    fetch.attempts = 4;
    std::weak_ptr<ResourcePackage> weak = weak_from_this();
    FetchBundleFile(std::move(fetch), mStop.get_token(), [weak, fileName = info.fileName](std::string error) {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::function<void(std::string)>> waiting;
        {
            std::lock_guard lock(self->mMutex);
            auto it = self->mFetches.find(fileName);
            if (it == self->mFetches.end()) return;
            // The list is taken out and the entry erased under the lock, but the callbacks run
            // without it, since they lead to code that locks it again. A request arriving after
            // the erase starts a fetch of its own.
            waiting = std::move(it->second);
            self->mFetches.erase(it);
        }
        for (auto& w : waiting) w(error);
    });
}

// Finds and opens one bundle without holding mMutex. It throws NeedsFetch when an asynchronous
// load may get the file from the server; for a synchronous load or a mode without a server a
// missing file is a plain error.
std::shared_ptr<BundleReader> ResourcePackage::Open(const BundleInfo& info, bool sync) {
    if (auto it = mSimulated.find(info.name); it != mSimulated.end()) {
        return std::make_shared<BundleReader>(std::make_shared<MemorySource>(it->second, info.fileName));
    }
    auto local = LocalPath(info);
    if (!local) {
        if ((mMode != Mode::Host && mMode != Mode::Web) || sync) Fail(info.fileName + ": the bundle file is missing");
        throw NeedsFetch{info};
    }
    // An encrypted built-in bundle whose service cannot read it where it
    // lies is copied out of the built-in files first.
    if (mMode == Mode::Host && info.encrypted && local->parent_path() != mCache &&
        !(mDecryption && mDecryption->SupportStreamingAssetsLoadInPlace())) {
        WriteFileDurably(mCache, info.fileName, ReadFileBytes(*local));
        // From now on LocalPath finds this copy, since the cache is looked at first and the size
        // matches, so the copying is done once.
        local = mCache / info.fileName;
    }
    const fs::path path = *local;
    try {
        // A size check at each open costs little and catches a cut-off file; the SHA-256 is
        // computed only after something has failed.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) Fail(info.fileName + ": the bundle file is missing");
        if (static_cast<std::uint64_t>(st.st_size) != info.size) {
            Fail(info.fileName + ": " + std::to_string(st.st_size) + " bytes where the manifest says " + std::to_string(info.size));
        }
        if (!info.encrypted) return std::make_shared<BundleReader>(std::make_shared<FileSource>(path));
        if (!mDecryption) Fail(info.fileName + ": an encrypted bundle and no decryption service");
        const DecryptFileInfo file{info.name, path.string(), info.crc32};
        const DecryptResult result = sync ? mDecryption->LoadAssetBundle(file) : mDecryption->LoadAssetBundleAsync(file);
        // A stream from the service takes precedence over an offset. With neither, the file is
        // read from byte 0.
        if (result.ManagedStream) {
            return std::make_shared<BundleReader>(std::make_shared<StreamSource>(result.ManagedStream, info.fileName));
        }
        return std::make_shared<BundleReader>(std::make_shared<FileSource>(path, result.FileOffset.value_or(0)));
    } catch (const Framework::FormatException& e) {
        RethrowOrFetch(info, path, e.what(), sync);
    }
}

// Returns the shared reader of a bundle and adds one reference, opening the bundle if no reader
// exists. `key` receives the name to hand to ReleaseBundles; it is set even when the call then
// fails, so callers must record it only after success.
std::shared_ptr<BundleReader> ResourcePackage::Acquire(const Manifest& manifest, const std::string& bundleName, bool sync,
                                                       std::string& key) {
    const BundleInfo* info = nullptr;
    for (const auto& b : manifest.bundles) {
        if (b.name == bundleName) info = &b;
    }
    if (!info) Fail("no bundle " + bundleName);
    key = info->fileName;
    std::unique_lock lock(mMutex);
    auto& entry = mBundles[key];
    // Just one thread opens a bundle at a time; others wait for it here. If that opening failed
    // they find no reader below and try it themselves.
    if (entry.loading) {
        if (sync && !ContentPackages::SyncLoadAssetInAsyncLoadBundle()) {
            Fail(info->fileName + ": the bundle is loading asynchronously and SyncLoadAssetInAsyncLoadBundle is off");
        }
        // The lock is free during the wait and the entry may be erased, so the test looks it up by
        // key each time. A vanished entry is made again with its default values.
        mOpened.wait(lock, [&] { return !mBundles[key].loading; });
    }
    // Looked up again, because after the wait the reference above may belong to an erased entry.
    auto& ready = mBundles[key];
    if (!ready.reader) {
        // The flag must be set before the lock is let go. It keeps other threads from opening the
        // same bundle, and UnloadUnusedAssets and ReleaseBundles from erasing the entry while the
        // file is read.
        ready.loading = true;
        lock.unlock();
        std::shared_ptr<BundleReader> reader;
        std::string error;
        std::optional<NeedsFetch> fetch;
        try {
            reader = Open(*info, sync);
        } catch (const NeedsFetch& f) {
            fetch = f;
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        auto& done = mBundles[key];
        done.loading = false;
        done.reader = reader;
        // Notified on failure too, or waiting threads would sleep on although nobody is opening
        // the bundle any more.
        mOpened.notify_all();
        if (!reader) {
            // A failed opening leaves no empty entry behind, unless references from before are
            // still counted in it.
            if (done.refs == 0) mBundles.erase(key);
            lock.unlock();
            if (fetch) throw *fetch;
            Fail(error);
        }
    }
    auto& held = mBundles[key];
    ++held.refs;
    return held.reader;
}

// Opens the dependencies listed for the asset's bundle, but neither the bundle itself, which
// Decode acquires, nor the dependencies of those dependencies. It is all or nothing: on an error,
// the bundles acquired so far are released before the exception goes on.
std::vector<std::string> ResourcePackage::AcquireFor(const Manifest& manifest, const AssetInfo& asset, bool sync) {
    std::vector<std::string> acquired;
    try {
        for (const auto& b : manifest.bundles) {
            if (b.name != asset.bundle) continue;
            for (const auto& dep : b.dependencies) {
                std::string key;
                // The returned reader is not needed here; the reference counted in mBundles is
                // what keeps the dependency open.
                Acquire(manifest, dep, sync, key);
                acquired.push_back(std::move(key));
            }
        }
    } catch (...) {
        ReleaseBundles(acquired);
        throw;
    }
    return acquired;
}

// Reads the asset's bytes and turns them into engine objects on the calling thread. Each bundle it
// opens is added to `acquired`, also those of referenced textures, and stays there when it throws:
// releasing them is the caller's part.
ResourcePackage::Decoded ResourcePackage::Decode(const Manifest& manifest, const AssetInfo& asset, bool sync,
                                                 std::vector<std::string>& acquired) {
    std::string key;
    auto reader = Acquire(manifest, asset.bundle, sync, key);
    // Recorded before the read, so that the bundle is given back if the read or the decoding
    // fails.
    acquired.push_back(key);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = reader->Read(asset.location);
    } catch (const Framework::FormatException& e) {
        for (const auto& b : manifest.bundles) {
            // For a damaged cached file this throws NeedsFetch, so an asynchronous load downloads
            // the bundle again and starts over. Otherwise the read error goes on as it was.
            if (b.name == asset.bundle) RethrowOrFetch(b, BundlePath(b), e.what(), sync);
        }
        throw;
    }
    const std::string name = LastPart(asset.location);
    const std::string place = reader->SourceName() + ": " + asset.location;
    Decoded out;
    // Resolves a texture by its location in the manifest, so it may lie in another bundle.
    // Insisting on the Texture kind keeps the recursion one level deep, as that case refers to no
    // further asset.
    auto texture = [&](const Json& location) -> std::shared_ptr<Engine::Texture2D> {
        if (!location.is_string()) Fail(place + ": damaged texture reference");
        const AssetInfo* t = FindAsset(manifest, location.get<std::string>());
        if (!t || t->kind != AssetKind::Texture) Fail(place + ": no texture " + location.dump());
        auto decoded = Decode(manifest, *t, sync, acquired);
        return decoded.object.As<Engine::Texture2D>();
    };
    // Builds the whole list before adding anything to the sub-assets, so a damaged entry leaves
    // none of the list in `out`. Sprites share the one texture passed in.
    auto sprites = [&](const Json& meta, const std::shared_ptr<Engine::Texture2D>& tex) {
        std::vector<std::shared_ptr<Engine::Sprite>> list;
        if (!meta.contains("sprites") || !meta["sprites"].is_array()) Fail(place + ": damaged sprite list");
        for (const auto& s : meta["sprites"]) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("rect")) Fail(place + ": damaged sprite");
            list.push_back(std::make_shared<Engine::Sprite>(s["name"].get<std::string>(), tex, ReadRect(s["rect"], *tex, place)));
        }
        for (const auto& s : list) {
            out.subAssets.push_back(Framework::SharedObject::Make(s));
            out.subAssetNames.push_back(s->Name());
        }
        return list;
    };
    switch (asset.kind) {
        case AssetKind::Text:
        case AssetKind::Bytes:
            out.object = Framework::SharedObject::Make(std::make_shared<Engine::TextAsset>(name, bytes));
            break;
        case AssetKind::Data: {
            Json data = Json::parse(AsText(bytes), nullptr, false);
            if (data.is_discarded()) Fail(place + ": damaged JSON");
            out.object = Framework::SharedObject::Make(std::make_shared<Engine::DataAsset>(name, std::move(data)));
            break;
        }
        case AssetKind::Texture:
            out.object = Framework::SharedObject::Make(Engine::Texture2D::DecodePng(bytes, place));
            break;
        case AssetKind::Sprite: {
            const Json meta = ParseMeta(bytes, place);
            // A missing key yields JSON null, which the texture helper refuses with an error that
            // names the asset.
            auto tex = texture(meta.value("texture", Json()));
            out.object = Framework::SharedObject::Make(
                std::make_shared<Engine::Sprite>(name, tex, ReadRect(meta.value("rect", Json()), *tex, place)));
            break;
        }
        case AssetKind::SpriteAtlas: {
            const Json meta = ParseMeta(bytes, place);
            auto list = sprites(meta, texture(meta.value("texture", Json())));
            out.object = Framework::SharedObject::Make(std::make_shared<Engine::SpriteAtlas>(name, std::move(list)));
            break;
        }
        case AssetKind::SpriteSheet: {
            const Json meta = ParseMeta(bytes, place);
            auto tex = texture(meta.value("texture", Json()));
            // The returned list is not needed: a sheet's main object is the texture, and its
            // sprites go out as sub-assets.
            sprites(meta, tex);
            out.object = Framework::SharedObject::Make(tex);
            break;
        }
        case AssetKind::Material: {
            const Json meta = ParseMeta(bytes, place);
            if (!meta.contains("shader") || !meta["shader"].is_string()) Fail(place + ": damaged material");
            auto material = std::make_shared<Engine::Material>(name, meta["shader"].get<std::string>());
            const Json properties = meta.contains("properties") ? meta["properties"] : Json::object();
            const Json textures = meta.contains("textures") ? meta["textures"] : Json::object();
            if (!properties.is_object() || !textures.is_object()) Fail(place + ": damaged material");
            for (const auto& [key, value] : properties.items()) {
                // The shape of the value decides: a number is a float property, an array of four a
                // colour with its components in order. Anything else fails the whole material.
                if (value.is_number()) {
                    material->SetFloat(key, value.get<float>());
                } else if (value.is_array() && value.size() == 4) {
                    material->SetColor(key, {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()});
                } else {
                    Fail(place + ": damaged property " + key);
                }
            }
            for (const auto& [key, value] : textures.items()) material->SetTexture(key, texture(value));
            out.object = Framework::SharedObject::Make(material);
            break;
        }
        case AssetKind::Template:
            // Only the text is taken here, since scene objects may be made on the main thread
            // alone; the finisher does that.
            out.templateText = std::string(AsText(bytes));
            break;
        case AssetKind::Scene:
            Fail(place + ": a scene is loaded with LoadSceneAsync");
        case AssetKind::RawFile:
            Fail(place + ": a raw file is loaded with LoadRawFile");
    }
    return out;
}

namespace {

// A template read on the main thread; it stays an engine object until the
// engine is reset.
Framework::SharedObject MakeTemplate(const std::string& text, const std::string& location) {
    Engine::SceneObject& root = Engine::SceneReader::ReadTemplate(text, location);
    // The deleter does nothing because the engine owns the object. Dropping the last handle must
    // not destroy it.
    return Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(&root, [](Engine::SceneObject*) {}));
}

std::string TypeMismatch(const std::string& location, const Framework::Type& type) {
    return "The asset " + location + " is not a " + type.FullName() + ".";
}

// Runs the main thread's part of a load and completes its handle.
template <class Handle>
void FinishLoad(const std::shared_ptr<Handle>& handle, const std::function<void()>& finisher, std::string error) {
    // Skipped when the work has already failed. If the finisher itself throws, its message becomes
    // the error of the handle, so the handle is completed either way.
    if (finisher && error.empty()) {
        try {
            finisher();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    handle->Finish(error);
}

}  // namespace

// Entry point of the asset, sub-asset and raw file loads. A synchronous load does its work and
// finisher right here and returns with the handle complete; an asynchronous one goes to the
// package worker. Without a manifest the handle fails at once, in both cases.
template <class Handle>
void ResourcePackage::Run(const std::shared_ptr<Handle>& handle, bool sync, std::uint32_t priority, Work work) {
    handle->mPackage = shared_from_this();
    auto manifest = Snapshot();
    if (!manifest) {
        handle->Finish("Package " + mName + " is not initialised.");
        return;
    }
    if (sync) {
        std::string error;
        Finisher finisher;
        try {
            // Bundles are recorded straight on the handle. With `sync` set the work never throws
            // NeedsFetch, so a missing file ends up as an ordinary error below.
            finisher = work(*manifest, handle->mBundles);
        } catch (const std::exception& e) {
            error = e.what();
            ReleaseBundles(handle->mBundles);
            // Cleared after the release, so that the handle cannot give the same references back a
            // second time.
            handle->mBundles.clear();
        }
        FinishLoad(handle, finisher, std::move(error));
        return;
    }
    // Each fetch brings one more bundle in; a load needs at most all of them.
    const int fetches = static_cast<int>(manifest->bundles.size()) + 1;
    RunOnWorker(handle, priority, std::move(work), std::move(manifest), fetches);
}

// Runs the whole work once on a worker. When a file is missing, it gives everything back, waits
// for the fetch without blocking a thread and schedules itself again from the beginning, with one
// fetch less allowed.
template <class Handle>
void ResourcePackage::RunOnWorker(std::shared_ptr<Handle> handle, std::uint32_t priority, Work work, ManifestPtr manifest,
                                  int fetchesLeft) {
    auto self = shared_from_this();
    ContentPackages::Schedule(priority, [self, handle, priority, work, manifest, fetchesLeft]() mutable {
        std::string error;
        std::vector<std::string> acquired;
        Finisher finisher;
        std::optional<NeedsFetch> fetch;
        try {
            finisher = work(*manifest, acquired);
        } catch (const NeedsFetch& f) {
            fetch = f;
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (fetch || !error.empty()) {
            // Released before the fetch as well: the next run acquires its bundles anew, and
            // keeping these would count them twice.
            self->ReleaseBundles(acquired);
            acquired.clear();
        }
        if (fetch && fetchesLeft > 0) {
            // The transfer runs on the HTTP worker; this worker goes on with
            // other loads, and this one runs again once the file is in.
            self->FetchThen(fetch->info, [self, handle, priority, work, manifest, fetchesLeft](std::string fetchError) {
                if (fetchError.empty() &&
                    ContentPackages::TrySchedule(priority, [self, handle, priority, work, manifest, fetchesLeft] {
                        self->RunOnWorker(handle, priority, work, manifest, fetchesLeft - 1);
                    })) {
                    return;
                }
                if (fetchError.empty()) fetchError = "the content library was shut down";
                Engine::PostToMainThread([handle, fetchError] { handle->Finish(fetchError); });
            });
            return;
        }
        if (fetch) error = fetch->info.fileName + ": fetched, yet still missing";
        Engine::PostToMainThread([self, handle, finisher, error, acquired]() mutable {
            // Handed over on the main thread, together with the check for a release, so the
            // bundles are either on the handle or given back.
            handle->mBundles = std::move(acquired);
            // Released while loading: the bundles go back at once.
            if (handle->mReleased) {
                self->ReleaseBundles(handle->mBundles);
                handle->mBundles.clear();
            }
            FinishLoad(handle, finisher, error);
        });
    });
}

// Like FindAsset, but an unknown location is an error. The reference is into `manifest`.
const AssetInfo& ResourcePackage::Require(const Manifest& manifest, const std::string& location) const {
    const AssetInfo* asset = FindAsset(manifest, location);
    if (!asset) throw Framework::FormatException("The location " + location + " is not in package " + mName + ".");
    return *asset;
}

// Scenes and raw files have loads of their own; refused before any bundle
// opens. A raw file also loads as a text asset of its bytes.
static void CheckLoadable(const AssetInfo& asset, const Framework::Type* type) {
    if (asset.kind == AssetKind::Scene) Fail(asset.location + ": a scene is loaded with LoadSceneAsync");
    // Types are compared by address. SubAssetsWork passes null, which equals no type, so raw files
    // are refused there.
    if (asset.kind == AssetKind::RawFile && type != &Framework::TypeOf<Engine::TextAsset>()) {
        Fail(asset.location + ": a raw file is loaded with LoadRawFile");
    }
}

// Drops the folder and the last extension: "a/b.tar.gz" gives "b.tar". A name that begins with its
// only dot, such as ".cfg", stays whole.
static std::string StemOf(const std::string& location) {
    std::string name = location.substr(location.find_last_of('/') + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The first half runs on the loading thread and does the file work; the returned finisher does the
// rest on the main thread. It captures no reference into the manifest, as it may run after the
// caller has let go of it.
ResourcePackage::Finisher ResourcePackage::AssetWork(const Manifest& manifest, std::shared_ptr<AssetHandle> handle,
                                                     std::string location, const Framework::Type* type, bool sync,
                                                     std::vector<std::string>& acquired) {
    const AssetInfo& asset = Require(manifest, location);
    CheckLoadable(asset, type);
    if (asset.kind == AssetKind::RawFile) {
        std::string path;
        auto text = std::make_shared<Engine::TextAsset>(StemOf(location), ReadRawFile(manifest, asset, sync, path));
        return [handle, text] { handle->mObject = Framework::SharedObject::Make(text); };
    }
    // Dependencies are opened before the asset itself. They are appended to `acquired`, so a
    // failure in Decode still gets them released.
    for (auto& dep : AcquireFor(manifest, asset, sync)) acquired.push_back(std::move(dep));
    auto decoded = std::make_shared<Decoded>(Decode(manifest, asset, sync, acquired));
    return [handle, decoded, type, location] {
        auto object = decoded->templateText.empty() ? decoded->object : MakeTemplate(decoded->templateText, location);
        // The type can be checked only now, since a template's object does not exist before the
        // line above.
        if (!Matches(object, *type)) throw Framework::FormatException(TypeMismatch(location, *type));
        handle->mObject = std::move(object);
    };
}

ResourcePackage::Finisher ResourcePackage::SubAssetsWork(const Manifest& manifest, std::shared_ptr<SubAssetsHandle> handle,
                                                         std::string location, const Framework::Type* type, bool sync,
                                                         std::vector<std::string>& acquired) {
    const AssetInfo& asset = Require(manifest, location);
    CheckLoadable(asset, nullptr);
    for (auto& dep : AcquireFor(manifest, asset, sync)) acquired.push_back(std::move(dep));
    auto decoded = std::make_shared<Decoded>(Decode(manifest, asset, sync, acquired));
    // Keeps the sub-assets of the wanted type, with each name still beside its object. If none
    // fits, the load succeeds with an empty list.
    return [handle, decoded, type] {
        for (std::size_t i = 0; i < decoded->subAssets.size(); ++i) {
            if (!Matches(decoded->subAssets[i], *type)) continue;
            handle->mObjects.push_back(decoded->subAssets[i]);
            handle->mNames.push_back(decoded->subAssetNames[i]);
        }
    };
}

// Reads a raw file whole, without going through Acquire, so no reader is opened and no reference
// is counted. `path` stays empty for a bundle that exists only in memory.
std::vector<std::uint8_t> ResourcePackage::ReadRawFile(const Manifest& manifest, const AssetInfo& asset, bool sync,
                                                       std::string& path) {
    const BundleInfo* info = nullptr;
    for (const auto& b : manifest.bundles) {
        if (b.name == asset.bundle) info = &b;
    }
    if (info == nullptr) Fail(asset.location + ": its bundle is not in the manifest");
    if (auto it = mSimulated.find(info->name); it != mSimulated.end()) return it->second;
    if (!LocalPath(*info) && (mMode == Mode::Host || mMode == Mode::Web)) {
        // Fetched by an asynchronous load; a synchronous one reports it missing.
        if (sync) Fail(info->fileName + ": the file is missing");
        throw NeedsFetch{*info};
    }
    path = BundlePath(*info).string();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFileBytes(path);
        if (bytes.size() != info->size) {
            Fail(info->fileName + ": " + std::to_string(bytes.size()) + " bytes where the manifest says " +
                 std::to_string(info->size));
        }
        // This check uses CRC-32. If it fails on a cached file, the handler below compares the
        // SHA-256 before it deletes anything.
        if (Crc32(bytes) != info->crc32) Fail(info->fileName + ": CRC-32 mismatch");
    } catch (const Framework::FormatException& e) {
        RethrowOrFetch(*info, path, e.what(), sync);
    }
    return bytes;
}

ResourcePackage::Finisher ResourcePackage::RawWork(const Manifest& manifest, std::shared_ptr<RawFileHandle> handle,
                                                   std::string location, bool sync, std::vector<std::string>& acquired) {
    const AssetInfo& asset = Require(manifest, location);
    if (asset.kind != AssetKind::RawFile) throw Framework::FormatException("The asset " + location + " is not a raw file.");
    (void)acquired;
    std::string path;
    auto shared = std::make_shared<std::vector<std::uint8_t>>(ReadRawFile(manifest, asset, sync, path));
    return [handle, shared, path] {
        // Moves the bytes out instead of copying a possibly large file, so the finisher may run
        // just once.
        handle->mBytes = std::move(*shared);
        handle->mPath = path;
    };
}

std::shared_ptr<AssetHandle> ResourcePackage::LoadAssetSync(std::string_view location, const Framework::Type& type) {
    // The priority is passed only for the signature's sake: a synchronous load never reaches the
    // worker queue.
    return LoadAsset(location, type, true, 0);
}
std::shared_ptr<AssetHandle> ResourcePackage::LoadAssetAsync(std::string_view location, const Framework::Type& type,
                                                             std::uint32_t priority) {
    return LoadAsset(location, type, false, priority);
}

std::shared_ptr<AssetHandle> ResourcePackage::LoadAsset(std::string_view location, const Framework::Type& type, bool sync,
                                                        std::uint32_t priority) {
    auto handle = std::make_shared<AssetHandle>();
    Run(handle, sync, priority,
        [this, handle, where = std::string(location), type = &type, sync](const Manifest& manifest, std::vector<std::string>& acquired) {
            return AssetWork(manifest, handle, where, type, sync, acquired);
        });
    return handle;
}

std::shared_ptr<SubAssetsHandle> ResourcePackage::LoadSubAssetsSync(std::string_view location, const Framework::Type& type) {
    return LoadSubAssets(location, type, true, 0);
}
std::shared_ptr<SubAssetsHandle> ResourcePackage::LoadSubAssetsAsync(std::string_view location, const Framework::Type& type,
                                                                     std::uint32_t priority) {
    return LoadSubAssets(location, type, false, priority);
}

std::shared_ptr<SubAssetsHandle> ResourcePackage::LoadSubAssets(std::string_view location, const Framework::Type& type,
                                                                bool sync, std::uint32_t priority) {
    auto handle = std::make_shared<SubAssetsHandle>();
    Run(handle, sync, priority,
        [this, handle, where = std::string(location), type = &type, sync](const Manifest& manifest, std::vector<std::string>& acquired) {
            return SubAssetsWork(manifest, handle, where, type, sync, acquired);
        });
    return handle;
}

std::shared_ptr<RawFileHandle> ResourcePackage::LoadRawFileSync(std::string_view location) { return LoadRawFile(location, true, 0); }
std::shared_ptr<RawFileHandle> ResourcePackage::LoadRawFileAsync(std::string_view location, std::uint32_t priority) {
    return LoadRawFile(location, false, priority);
}

std::shared_ptr<RawFileHandle> ResourcePackage::LoadRawFile(std::string_view location, bool sync, std::uint32_t priority) {
    auto handle = std::make_shared<RawFileHandle>();
    // No type is needed here, as RawWork refuses every kind but a raw file.
    Run(handle, sync, priority, [this, handle, where = std::string(location), sync](const Manifest& manifest, std::vector<std::string>& acquired) {
        return RawWork(manifest, handle, where, sync, acquired);
    });
    return handle;
}

// Scenes skip Run: the engine loads them by location and gets their text from the source that
// InitializeAsync registered. This method just checks the location and ties the operation to a
// handle.
std::shared_ptr<SceneHandle> ResourcePackage::LoadSceneAsync(std::string_view location, Engine::LoadSceneMode mode,
                                                             bool suspendLoad, std::uint32_t) {
    auto handle = std::make_shared<SceneHandle>();
    handle->mPackage = shared_from_this();
    const auto manifest = Snapshot();
    const AssetInfo* asset = manifest ? FindAsset(*manifest, location) : nullptr;
    if (!asset || asset->kind != AssetKind::Scene) {
        handle->Finish("The location " + std::string(location) + " is no scene of package " + mName + ".");
        return handle;
    }
    handle->mMain = mode == Engine::LoadSceneMode::Single;
    handle->mOperation = Engine::Scenes::LoadSceneAsync(location, mode);
    handle->mOperation->SetAllowSceneActivation(!suspendLoad);
    // The handle owns the operation and the operation owns this callback; a strong pointer here
    // would close the circle and neither would be freed.
    std::weak_ptr<SceneHandle> weak = handle;
    handle->mOperation->AddCompleted([weak](Engine::AsyncOperation& op) {
        if (auto h = weak.lock()) h->Finish(op.Error());
    });
    return handle;
}

}  // namespace Packages

namespace Packages {

// Asks the server which version is current and reports it in the operation. The active manifest is
// not changed; that takes a call of UpdatePackageManifestAsync with the version found.
std::shared_ptr<UpdatePackageVersionOperation> ResourcePackage::RequestPackageVersionAsync(bool appendTimeTicks, int timeoutSeconds) {
    auto op = std::make_shared<UpdatePackageVersionOperation>();
    op->mPackageName = mName;
    if (mMode != Mode::Host && mMode != Mode::Web) {
        op->Finish("Only the host and web play modes ask the content server for a version.");
        return op;
    }
    FetchOptions options;
    // Zero or a negative number of seconds becomes one second.
    options.timeout = std::chrono::seconds(std::max(timeoutSeconds, 1));
    options.maxBytes = 4096;
    options.timeStamp = appendTimeTicks;
    const std::string fileName = VersionFileName(mName);
    // The empty stop token means that this request cannot be cancelled. With the default of two
    // tries it goes to the main host and then to the fallback.
    FetchRemoteFile(mRemote, fileName, options, {}, [op, fileName](std::string error, std::vector<std::uint8_t> body) {
        std::string version;
        if (error.empty()) {
            try {
                version = ParseVersionFile(AsText(body), fileName);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        Engine::PostToMainThread([op, error, version] {
            op->mPackageVersion = version;
            op->Finish(error);
        });
    });
    return op;
}

// Fetches the hash file, then the manifest, checks one against the other, saves both and only then
// makes the manifest active. A failure at any step finishes the operation with an error and leaves
// the active manifest as it was.
std::shared_ptr<UpdatePackageManifestOperation> ResourcePackage::UpdatePackageManifestAsync(std::string version, bool autoSaveVersion,
                                                                                            int timeoutSeconds,
                                                                                            bool forceOnSameVersion) {
    auto op = std::make_shared<UpdatePackageManifestOperation>();
    op->mPackageName = mName;
    if (mMode != Mode::Host && mMode != Mode::Web) {
        op->Finish("Only the host and web play modes update their manifest.");
        return op;
    }
    // The same version counts as success without a request, unless the caller forces it.
    if (const auto active = Snapshot(); !forceOnSameVersion && active && active->version == version) {
        op->Finish();
        return op;
    }
    FetchOptions options;
    options.timeout = std::chrono::seconds(std::max(timeoutSeconds, 1));
    const std::string name = mName;
    const std::string hashName = HashFileName(name, version);
    const std::string manifestName = ManifestFileName(name, version);
    const fs::path cache = mCache;
    auto self = shared_from_this();
    auto remote = mRemote;
    // The steps below run on worker threads, while the operation is finished on the main thread,
    // so errors are posted there.
    const auto fail = [op](std::string error) { Engine::PostToMainThread([op, error] { op->Finish(error); }); };
    options.maxBytes = 4096;
    FetchRemoteFile(remote, hashName, options, {}, [=](std::string error, std::vector<std::uint8_t> hashBody) {
        if (!error.empty()) return fail(error);
        std::string hash;
        try {
            hash = ParseHashFile(AsText(hashBody), hashName);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        // A copy, because captured values are constant in this callback. The manifest gets its
        // own, separate size limit.
        FetchOptions manifestOptions = options;
        manifestOptions.maxBytes = kMaxManifestSize;
        FetchRemoteFile(remote, manifestName, manifestOptions, {}, [=](std::string error2, std::vector<std::uint8_t> body) {
            if (!error2.empty()) return fail(error2);
            // Parsing and saving run on the package worker, off the transfer's.
            ContentPackages::Schedule(0, [=, body = std::move(body)] {
                std::shared_ptr<Manifest> manifest;
                try {
                    if (Sha256Hex(body) != hash) Fail(manifestName + ": does not match its hash file");
                    manifest = std::make_shared<Manifest>(ParseManifest(AsText(body), manifestName));
                    if (manifest->package != name || manifest->version != version) {
                        Fail(manifestName + ": names another package or version");
                    }
                    const std::string_view hashText = AsText(hashBody);
                    // The order matters: the version file names the other two and is written last.
                    // If the program stops in between, it still names the earlier version and no
                    // half-saved one.
                    WriteFileDurably(cache, manifestName, body);
                    WriteFileDurably(cache, hashName,
                                     std::span(reinterpret_cast<const std::uint8_t*>(hashText.data()), hashText.size()));
                    // Without this the new manifest is active for this run, but the next start
                    // reads the version saved before, if there is one.
                    if (autoSaveVersion) {
                        WriteFileDurably(cache, VersionFileName(name),
                                         std::span(reinterpret_cast<const std::uint8_t*>(version.data()), version.size()));
                    }
                } catch (const std::exception& e) {
                    return fail(e.what());
                }
                Engine::PostToMainThread([self, op, manifest] {
                    self->SetManifest(std::move(manifest));
                    op->Finish();
                });
            });
        });
    });
    return op;
}

// Lists the bundles that carry one of `tags`, plus their listed dependencies, and leaves out those
// already on disk. Null tags mean every bundle, an empty list means none. In modes without a
// server the list is empty, and the downloader has nothing to fetch.
std::shared_ptr<ResourceDownloaderOperation> ResourcePackage::CreateResourceDownloader(const std::vector<std::string>* tags,
                                                                                       int maxConcurrent, int retries,
                                                                                       int timeoutSeconds) {
    std::vector<BundleInfo> files;
    const auto manifest = Snapshot();
    if (manifest && (mMode == Mode::Host || mMode == Mode::Web)) {
        std::vector<std::string> wanted;
        const auto want = [&](const std::string& bundle) {
            if (std::find(wanted.begin(), wanted.end(), bundle) == wanted.end()) wanted.push_back(bundle);
        };
        for (const auto& b : manifest->bundles) {
            const bool tagged = !tags || std::any_of(b.tags.begin(), b.tags.end(), [&](const std::string& t) {
                return std::find(tags->begin(), tags->end(), t) != tags->end();
            });
            if (!tagged) continue;
            want(b.name);
            // A dependency is wanted even without the tag, since the tagged bundle cannot be used
            // without it. If A has the tag, depends on B, and B is cached, only A is fetched.
            for (const auto& dep : b.dependencies) want(dep);
        }
        // A second pass over the manifest, so that files are downloaded in its order and each is
        // listed once.
        for (const auto& b : manifest->bundles) {
            if (std::find(wanted.begin(), wanted.end(), b.name) != wanted.end() && !LocalPath(b)) files.push_back(b);
        }
    }
    ResourceDownloaderOperation::Settings settings;
    settings.remote = mRemote;
    settings.cacheFolder = mCache;
    settings.maxConcurrent = maxConcurrent;
    settings.retries = retries;
    settings.stallTimeout = std::chrono::seconds(std::max(timeoutSeconds, 1));
    settings.manifest = manifest;
    std::weak_ptr<const ResourcePackage> weak = weak_from_this();
    // Asked when the downloads are over, not now: an update may have changed the active version by
    // then, and its files must survive the cleanup. If the package is gone, the answer is null and
    // only the downloader's own manifest counts.
    settings.active = [weak]() -> std::shared_ptr<const Manifest> {
        auto self = weak.lock();
        return self ? self->Snapshot() : nullptr;
    };
    return std::make_shared<ResourceDownloaderOperation>(mName, std::move(files), std::move(settings));
}

}  // namespace Packages

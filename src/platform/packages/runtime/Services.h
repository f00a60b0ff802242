#pragma once

#include "framework/io/Stream.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Packages {

// What the library tells a decryption service of the bundle to open.
struct DecryptFileInfo {
    std::string BundleName;
    std::string FileLoadPath;
    std::uint32_t FileLoadCRC = 0;
};

// How the service opened it: a stream the library reads the plain bundle
// from, or a byte offset in the file where the plain bundle starts.
struct DecryptResult {
    std::shared_ptr<Framework::IO::Stream> ManagedStream;
    std::optional<std::uint64_t> FileOffset;
};

// Opens encrypted bundles; may be called on the library's worker thread.
class IDecryptionServices {
public:
    virtual ~IDecryptionServices() = default;
    // Whether built-in encrypted bundles may be read where they lie.
    virtual bool SupportStreamingAssetsLoadInPlace() const = 0;
    virtual DecryptResult LoadAssetBundle(const DecryptFileInfo& fileInfo) = 0;
    virtual DecryptResult LoadAssetBundleAsync(const DecryptFileInfo& fileInfo) = 0;
};

// The content server's URLs of a file.
class IRemoteServices {
public:
    virtual ~IRemoteServices() = default;
    virtual std::string GetRemoteMainURL(std::string_view fileName) = 0;
    virtual std::string GetRemoteFallbackURL(std::string_view fileName) = 0;
};

// Whether a file is built into the application.
class IBuildinQueryServices {
public:
    virtual ~IBuildinQueryServices() = default;
    virtual bool Query(std::string_view packageName, std::string_view fileName, std::string_view fileCRC) = 0;
};

struct CommonParameters {
    bool AutoDestroyAssetProvider = false;
    std::shared_ptr<IDecryptionServices> DecryptionServices;
};

// Loads straight from the source folder, the build run in place; editor only.
struct EditorSimulateModeParameters : CommonParameters {
    std::filesystem::path SimulateManifestFilePath;  // the package's description
};
// The built-in folder: Application::StreamingAssetsPath()/{Package}/.
struct OfflinePlayModeParameters : CommonParameters {};
struct HostPlayModeParameters : CommonParameters {
    std::shared_ptr<IRemoteServices> RemoteServices;
    std::shared_ptr<IBuildinQueryServices> BuildinQueryServices;
};
struct WebPlayModeParameters : CommonParameters {
    std::shared_ptr<IRemoteServices> RemoteServices;
    std::shared_ptr<IBuildinQueryServices> BuildinQueryServices;
};

using InitializeParameters =
    std::variant<EditorSimulateModeParameters, OfflinePlayModeParameters, HostPlayModeParameters, WebPlayModeParameters>;

// Where the editor simulation finds a package's description:
// {source root}/{Package}/description.json.
class EditorSimulateModeHelper {
public:
    static void SetSourceRoot(std::filesystem::path folder);
    static std::filesystem::path SimulateBuild(std::string_view packageName);
};

}  // namespace Packages

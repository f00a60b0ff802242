#pragma once

// The decryption services of the stored forms, made by type by the asset
// helper: "EngineFramework.FileStreamDecryption" (one-byte XOR),
// "EngineFramework.FileOffsetDecryption" (32 leading bytes) and
// "EngineFramework.InPlaceStreamDecryption" (the keyed XOR by position).
// These forms obscure bundles and protect nothing; integrity comes from the
// manifest's hashes. The library may call them on its worker threads.

#include "framework/asset/IDecryptionHelper.h"
#include "framework/base/Object.h"
#include "framework/io/Stream.h"
#include "platform/packages/StoredForm.h"
#include "platform/packages/runtime/Services.h"

#include <memory>
#include <string_view>

namespace EngineFramework {

// Installs the keys of the stored forms from the application's key settings
// (corvel-pack's key file); a form whose key is absent stays unconfigured.
void ConfigureBundleKeys(const Packages::StoredFormKeys& keys);

// What the three services share: the marker of decryption helpers, and an
// asynchronous open that is the synchronous one (the library runs it on its
// worker thread already).
class BundleDecryptionService : public Framework::Object,
                                public Framework::Asset::IDecryptionHelper,
                                public Packages::IDecryptionServices {
public:
    Packages::DecryptResult LoadAssetBundleAsync(const Packages::DecryptFileInfo& fileInfo) override {
        return LoadAssetBundle(fileInfo);
    }
};

class FileStreamDecryption final : public BundleDecryptionService {
public:
    static constexpr std::int32_t GetManagedReadBufferSize() { return 1024; }

    bool SupportStreamingAssetsLoadInPlace() const override { return false; }
    // A BundleStream over the load path (read, shared for reading).
    Packages::DecryptResult LoadAssetBundle(const Packages::DecryptFileInfo& fileInfo) override;
};

class FileOffsetDecryption final : public BundleDecryptionService {
public:
    static constexpr std::uint64_t GetFileOffset() { return 32; }

    bool SupportStreamingAssetsLoadInPlace() const override { return false; }
    // No stream: the library reads the file itself from the offset on.
    Packages::DecryptResult LoadAssetBundle(const Packages::DecryptFileInfo& fileInfo) override;
};

class InPlaceStreamDecryption final : public BundleDecryptionService {
public:
    // Reads through a file stream, or through the package reader for a path
    // under the built-in assets, and undoes the keyed XOR by file position,
    // so reads after any seek decrypt. Writes pass through untransformed.
    class InPlaceStream final : public Framework::IO::Stream {
    public:
        // InvalidOperationException before the key is configured; the inner
        // stream's not-found error for a missing file.
        InPlaceStream(std::string_view filePath, std::int32_t initOffset);
        ~InPlaceStream() override;

        bool CanRead() const override { return _implStream->CanRead(); }
        bool CanSeek() const override { return _implStream->CanSeek(); }
        bool CanWrite() const override { return _implStream->CanWrite(); }
        std::int64_t Length() const override { return _implStream->Length(); }
        std::int64_t Position() const override { return _implStream->Position(); }
        void SetPosition(std::int64_t position) override { _implStream->SetPosition(position); }
        std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;
        void Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override {
            _implStream->Write(buffer, offset, count);
        }
        std::int64_t Seek(std::int64_t offset, Framework::IO::SeekOrigin origin) override {
            return _implStream->Seek(offset, origin);
        }
        void SetLength(std::int64_t length) override { _implStream->SetLength(length); }
        void Flush() override { _implStream->Flush(); }
        void Close() override { _implStream->Close(); }

        // Whether the inner stream reads inside the application package.
        bool ReadsPackage() const noexcept { return mInPackage; }

    private:
        std::unique_ptr<Framework::IO::Stream> _implStream;
        std::int32_t _initOffset;
        bool mInPackage = false;
    };

    bool SupportStreamingAssetsLoadInPlace() const override { return true; }
    // An InPlaceStream keyed by the bundle name's length in UTF-16 units.
    Packages::DecryptResult LoadAssetBundle(const Packages::DecryptFileInfo& fileInfo) override;
};

}  // namespace EngineFramework

/*
 * Turns a bundle's load path into what the package library needs to read it: a stream that undoes
 * the stored form, or a byte offset with no stream. The keys live in the stream classes' own
 * static configuration, so ConfigureBundleKeys has to run before an InPlaceStream is built, whose
 * constructor throws without one. That stream transforms the bytes after the inner read, at a
 * position shifted by the length of the bundle's name.
 */
#include "engine/asset/BundleDecryption.h"

#include "engine/asset/BundleStream.h"
#include "engine/asset/InPlaceStreamDecryptionHelper.h"
#include "engine/io/AndroidNativeAssetIO.h"
#include "engine/io/PathPrefix.h"
#include "engine/io/ThreadHelper.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "framework/io/FileStream.h"

#include <limits>

namespace EngineFramework {

using Framework::IO::FileAccess;
using Framework::IO::FileMode;
using Framework::IO::FileShare;

// No Configure call is made for an absent key, so a later call that carries one key leaves the
// other form as it was.
void ConfigureBundleKeys(const Packages::StoredFormKeys& keys) {
    if (keys.xorKey) BundleStream::Configure(*keys.xorKey);
    if (keys.inPlaceKey) InPlaceStreamDecryptionHelper::Configure(*keys.inPlaceKey);
}

Packages::DecryptResult FileStreamDecryption::LoadAssetBundle(const Packages::DecryptFileInfo& fileInfo) {
    return {std::make_shared<BundleStream>(fileInfo.FileLoadPath, FileMode::Open, FileAccess::Read, FileShare::Read),
            std::nullopt};
}

Packages::DecryptResult FileOffsetDecryption::LoadAssetBundle(const Packages::DecryptFileInfo&) {
    return {nullptr, GetFileOffset()};
}

InPlaceStreamDecryption::InPlaceStream::InPlaceStream(std::string_view filePath, std::int32_t initOffset)
    : _initOffset(initOffset) {
    if (!InPlaceStreamDecryptionHelper::IsConfigured()) {
        throw Framework::InvalidOperationException("The in-place bundle key is not configured.");
    }
    if (Framework::RelativeToFolder(filePath, Framework::ThreadHelper::EngineStreamingAssetsPath())) {
        _implStream = std::make_unique<Framework::AndroidNativeAssetIO>(filePath);
        mInPackage = true;
    } else {
        _implStream = std::make_unique<Framework::IO::FileStream>(std::filesystem::path(filePath), FileMode::Open,
                                                                 FileAccess::Read, FileShare::Read);
    }
}

InPlaceStreamDecryption::InPlaceStream::~InPlaceStream() = default;

std::int32_t InPlaceStreamDecryption::InPlaceStream::Read(std::span<std::uint8_t> buffer, std::int32_t offset,
                                                          std::int32_t count) {
    // Taken before the read, which moves the position on. With _initOffset 12, position 100 and
    // offset 4, a read of 50 bytes transforms buffer[4] to buffer[53], starting from keyed
    // position 112.
    const std::int64_t position = _implStream->Position();
    const std::int32_t read = _implStream->Read(buffer, offset, count);
    if (read > 0) {
        InPlaceStreamDecryptionHelper::PostProcessRead(buffer.data() + offset, position + _initOffset, read);
    }
    return read;
}

namespace {

// Counts UTF-16 units, not bytes: a character outside the basic plane counts as two. The range is
// checked before the cast, which could otherwise yield a wrong offset.
std::int32_t NameUnits(std::string_view bundleName) {
    const std::size_t units = Framework::Utf16Length(bundleName);
    if (units > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw Framework::ArgumentException("The bundle name is too long.");
    }
    return static_cast<std::int32_t>(units);
}

}  // namespace

Packages::DecryptResult InPlaceStreamDecryption::LoadAssetBundle(const Packages::DecryptFileInfo& fileInfo) {
    return {std::make_shared<InPlaceStream>(fileInfo.FileLoadPath, NameUnits(fileInfo.BundleName)), std::nullopt};
}

}  // namespace EngineFramework

#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/base/Object.h"
#include "media/localization/ILocalizationHelper.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace EngineFramework {

// Reads dictionaries from text assets of the content packages. A record is
// a little-endian 32-bit key length, the key, a 32-bit value length and the
// value, both UTF-8, until the data ends.
class DefaultLocalizationHelper final : public Framework::Object, public Framework::Localization::ILocalizationHelper {
public:
    using Dictionary = Framework::Localization::Dictionary;

    // One zero-filled native array that is only ever replaced by a larger one.
    class ByteBuffer {
    public:
        // Exactly `capacity` bytes.
        std::span<std::byte> EnsureCapacity(std::size_t capacity);
        void Dispose() noexcept;
        std::size_t Length() const noexcept { return mLength; }
        // Arrays allocated so far.
        int Allocations() const noexcept { return mAllocations; }

    private:
        std::unique_ptr<std::byte[]> mData;
        std::size_t mLength = 0;
        int mAllocations = 0;
    };

    // The value buffer of one read.
    struct TempReadBuffer {
        std::span<std::byte> EnsureCapacity(std::size_t capacity) { return buffer.EnsureCapacity(capacity); }
        void Dispose() noexcept { buffer.Dispose(); }
        ByteBuffer buffer;
    };

    static constexpr std::size_t kInitialValueBuffer = 4096;

    Framework::Localization::Language SystemLang() const override;
    std::unique_ptr<Dictionary> LoadConfig(std::string_view packageName, std::string_view assetName) override;
    void LoadConfigAsync(std::string_view packageName, std::string_view assetName, LoadCompleted complete) override;
    void Destroy() override { mAssetManager = nullptr; }

    // Fills `result` from the bytes, the first value of a key winning. A
    // negative length raises FormatException, data that ends inside a length
    // field EndOfStreamException; a key or value cut short keeps the bytes
    // present. No buffer grows past the bytes left.
    static void RawLoadConfig(std::span<const std::byte> data, Dictionary& result);
    // The same with the caller's value buffer, which is left as the read left it.
    static void RawLoadConfig(std::span<const std::byte> data, Dictionary& result, TempReadBuffer& tempBuffer);

private:
    class Cursor;
    // `cutShort` tells whether the data ended inside the text.
    static std::string ReadString(Cursor& reader, bool& cutShort);
    static std::string ReadBigString(Cursor& reader, TempReadBuffer& tempBuffer);

    Framework::Asset::IAssetManager& AssetManager();

    Framework::Asset::IAssetManager* mAssetManager = nullptr;
};

}  // namespace EngineFramework

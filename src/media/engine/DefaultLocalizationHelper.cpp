/*
 * Loads localization dictionaries from text assets, at once or asynchronously, and names the
 * system language. Both ways of loading end in RawLoadConfig, which walks the bytes with a Cursor,
 * reads a key and a value in turn and adds them to the dictionary. The texts are copied out, so
 * the asset handle can be released as soon as parsing ends. Malformed data raises an exception in
 * the synchronous path, while the asynchronous one logs it and delivers null.
 */
#include "media/engine/DefaultLocalizationHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "framework/io/EndOfStreamException.h"
#include "framework/module/FrameworkManager.h"
#include "framework/log/Log.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace EngineFramework {

using Framework::Localization::Language;

// Reads the records in place over the asset's bytes.
class DefaultLocalizationHelper::Cursor {
public:
    explicit Cursor(std::span<const std::byte> data) : mData(data) {}

    bool AtEnd() const noexcept { return mPosition >= mData.size(); }
    // The position never passes the end, since ReadLength checks before it advances and Take
    // clamps, so this subtraction cannot wrap around.
    std::size_t Left() const noexcept { return mData.size() - mPosition; }

    std::size_t ReadLength() {
        if (Left() < 4) {
            // Moving to the end first leaves no stray bytes to be read as another record if the
            // caller goes on after the exception.
            mPosition = mData.size();
            throw Framework::IO::EndOfStreamException();
        }
        std::uint32_t raw = 0;
        // The highest byte is taken first, which gives the little-endian value on any machine: the
        // bytes 5, 1, 0, 0 become 1 * 256 + 5 = 261.
        for (int i = 3; i >= 0; --i) raw = (raw << 8) | std::to_integer<std::uint32_t>(mData[mPosition + i]);
        mPosition += 4;
        const auto length = static_cast<std::int32_t>(raw);
        // Lengths are signed, so four bytes of 255 read as -1 and are refused instead of becoming
        // a huge size.
        if (length < 0) throw Framework::FormatException("The localization dictionary holds a negative length.");
        return static_cast<std::size_t>(length);
    }
    // Up to `count` bytes: fewer when the data ends first.
    std::span<const std::byte> Take(std::size_t count) noexcept {
        const std::span<const std::byte> bytes = mData.subspan(mPosition, std::min(count, Left()));
        mPosition += bytes.size();
        return bytes;
    }

private:
    std::span<const std::byte> mData;
    std::size_t mPosition = 0;
};

namespace {

std::string Decode(std::span<const std::byte> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Text cut short can end in the middle of a character, so invalid UTF-8 is sanitized before it
    // enters the dictionary.
    return Framework::IsValidUtf8(text) ? std::string(text) : Framework::SanitizeUtf8(text);
}

// The text asset's bytes in place; empty when the asset did not load.
std::shared_ptr<Engine::TextAsset> TextOf(const Framework::Asset::IAssetHandle<Engine::TextAsset>& handle) {
    return handle ? handle.AssetObject() : nullptr;
}

std::unique_ptr<Framework::Localization::Dictionary> Read(const Engine::TextAsset& text) {
    auto dictionary = std::make_unique<Framework::Localization::Dictionary>();
    DefaultLocalizationHelper::RawLoadConfig(std::as_bytes(std::span(text.Bytes())), *dictionary);
    return dictionary;
}

// Waits for one asynchronous read; owns itself until its asset is in.
class PendingRead {
public:
    PendingRead(Framework::Asset::IAssetHandle<Engine::TextAsset> handle,
                Framework::Localization::ILocalizationHelper::LoadCompleted complete)
        : mHandle(handle), mComplete(std::move(complete)) {}

    void Start() {
        // Nothing may touch this object after the call: once the handler has run, the object is
        // deleted.
        mHandle->AddCompleted(
            Framework::Asset::IAssetHandleBase::CompletedHandler::Bind<&PendingRead::OnCompleted>(this));
    }

private:
    void OnCompleted(Framework::Asset::IAssetHandleBase*) {
        // Taking ownership here deletes the object on every way out, even if the callback throws.
        std::unique_ptr<PendingRead> self(this);
        std::unique_ptr<Framework::Localization::Dictionary> dictionary;
        try {
            // If Read throws, the assignment does not happen, so the callback gets null and not a
            // half-filled dictionary.
            if (const auto text = TextOf(mHandle)) dictionary = Read(*text);
        } catch (const std::exception& error) {
            Framework::Log::Exception(error);
        }
        // The handle is released before the callback, and also when loading or parsing failed.
        mHandle->Release();
        if (mComplete) mComplete(std::move(dictionary));
    }

    Framework::Asset::IAssetHandle<Engine::TextAsset> mHandle;
    Framework::Localization::ILocalizationHelper::LoadCompleted mComplete;
};

}  // namespace

std::span<std::byte> DefaultLocalizationHelper::ByteBuffer::EnsureCapacity(std::size_t capacity) {
    // A null array is replaced even for a capacity of zero, so the span never carries a null
    // pointer. It also forces a new array if an earlier allocation threw and left the old length
    // behind.
    if (!mData || mLength < capacity) {
        // The old array goes first, so the two never take up memory together; its contents are
        // lost.
        mData.reset();
        mData = std::make_unique<std::byte[]>(capacity);
        mLength = capacity;
        ++mAllocations;
    }
    // The span has the requested size even when the array behind it is longer.
    return {mData.get(), capacity};
}

void DefaultLocalizationHelper::ByteBuffer::Dispose() noexcept {
    mData.reset();
    mLength = 0;
}

Language DefaultLocalizationHelper::SystemLang() const {
    // The engine's value is cast without a table, so both enumerations must number their languages
    // alike. Traditional Chinese is then reported as Chinese.
    const auto language = static_cast<Language>(Engine::Application::SystemLanguage());
    return language == Language::ChineseTraditional ? Language::Chinese : language;
}

Framework::Asset::IAssetManager& DefaultLocalizationHelper::AssetManager() {
    // The lookup waits for the first load and is repeated after Destroy, which clears the pointer.
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (mAssetManager == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return *mAssetManager;
}

std::unique_ptr<DefaultLocalizationHelper::Dictionary> DefaultLocalizationHelper::LoadConfig(
    std::string_view packageName, std::string_view assetName) {
    const auto handle = AssetManager().LoadAssetSync<Engine::TextAsset>(packageName, assetName);
    // Releases the handle on the normal return and also when Read throws. The text declared below
    // is destroyed before this runs, so its share of the asset goes first.
    struct Releaser {
        Framework::Asset::IAssetHandleBase* handle;
        ~Releaser() {
            if (handle != nullptr) handle->Release();
        }
    } releaser{handle.Get()};
    const auto text = TextOf(handle);
    return text ? Read(*text) : nullptr;
}

void DefaultLocalizationHelper::LoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                                LoadCompleted complete) {
    const auto handle = AssetManager().LoadAssetAsync<Engine::TextAsset>(packageName, assetName, {});
    // With no handle there is nothing to wait for, so the callback gets null before this function
    // returns.
    if (!handle) {
        if (complete) complete(nullptr);
        return;
    }
    (new PendingRead(handle, std::move(complete)))->Start();
}

void DefaultLocalizationHelper::RawLoadConfig(std::span<const std::byte> data, Dictionary& result) {
    TempReadBuffer tempBuffer;
    RawLoadConfig(data, result, tempBuffer);
    tempBuffer.Dispose();
}

void DefaultLocalizationHelper::RawLoadConfig(std::span<const std::byte> data, Dictionary& result,
                                              TempReadBuffer& tempBuffer) {
    Cursor reader(data);
    // Small assets get a buffer of their own size and larger ones start at 4096 bytes. A value of
    // 5000 bytes then grows it to 5000, and a later one of 4500 reuses that array.
    tempBuffer.EnsureCapacity(std::min(kInitialValueBuffer, data.size()));
    // Empty data adds nothing. If a length is bad, the records read before it stay in the result
    // while the exception leaves.
    while (!reader.AtEnd()) {
        bool keyCut = false;
        std::string key = ReadString(reader, keyCut);
        // A key cut short keeps what it has, with no value; after a whole key
        // the value's length must be there.
        std::string value = keyCut ? std::string() : ReadBigString(reader, tempBuffer);
        // Entries that were in the result before the call also keep their values.
        result.try_emplace(std::move(key), std::move(value));
    }
}

std::string DefaultLocalizationHelper::ReadString(Cursor& reader, bool& cutShort) {
    // Keys are decoded straight from the data: no buffer at all.
    const std::size_t length = reader.ReadLength();
    const std::span<const std::byte> bytes = reader.Take(length);
    // A length of 10 with 6 bytes left gives a key of 6 bytes and sets the flag; the cursor is
    // then at the end, so the caller's loop stops after this record.
    cutShort = bytes.size() < length;
    return Decode(bytes);
}

std::string DefaultLocalizationHelper::ReadBigString(Cursor& reader, TempReadBuffer& tempBuffer) {
    const std::size_t length = reader.ReadLength();
    // The stated length is not trusted for the allocation: a million with 20 bytes left asks for
    // 20. Take applies the same limit, so the copy below fits exactly.
    const std::span<std::byte> buffer = tempBuffer.EnsureCapacity(std::min(length, reader.Left()));
    const std::span<const std::byte> bytes = reader.Take(length);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    // Only the bytes just copied are decoded, since the array may be longer and still hold an
    // earlier value.
    return Decode(buffer.first(bytes.size()));
}

}  // namespace EngineFramework

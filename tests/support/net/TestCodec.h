#pragma once

#include "framework/reference/ReferencePool.h"
#include "net/channel/IDecoderAsyncHandler.h"
#include "net/channel/IDecoderHandler.h"
#include "net/channel/IEncodeAsyncHandler.h"
#include "net/channel/IEncodeHandler.h"
#include "net/channel/IReceivePostProcessingHandler.h"
#include "net/channel/ISendPreProcesHandler.h"
#include "net/connection/ISerializer.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Framework::Testing {

// What the channel tests send: a serial id and a text body.
struct TestMessage {
    std::uint32_t serial = 0;
    std::string text;
};

// A pooled package whose body is its text.
class TestPackage final : public Net::IPackage {
public:
    static TestPackage* Make(std::uint32_t serial, std::string text) {
        auto* package = ReferencePool::Acquire<TestPackage>();
        package->mCSerialId = serial;
        package->mBody = std::move(text);
        return package;
    }

    std::uint32_t CSerialId() const override { return mCSerialId; }
    void SetCSerialId(std::uint32_t value) override { mCSerialId = value; }
    std::uint32_t SSerialId() const override { return mSSerialId; }
    void SetSSerialId(std::uint32_t value) override { mSSerialId = value; }
    const std::any& Body() const override { return mBody; }
    void SetBody(std::any value) override { mBody = std::move(value); }
    void Clear() override {
        mCSerialId = 0;
        mSSerialId = 0;
        mBody.reset();
    }

    std::string Text() const {
        const auto* text = std::any_cast<std::string>(&mBody);
        return text ? *text : std::string();
    }

private:
    std::uint32_t mCSerialId = 0;
    std::uint32_t mSSerialId = 0;
    std::any mBody;
};

// Every codec slot over one wire layout: CSerialId as 4 little-endian bytes,
// then the text to the end of the package. A text of "throw" makes encode
// and decode raise "codec refused"; the post-processing hook rejects what
// `reject` says (the rejected packages are kept in `rejected`, which then
// owns them). Safe to call from several threads.
class TestCodec final : public Net::IEncodeHandler,
                        public Net::IDecoderHandler,
                        public Net::IReceivePostProcessingHandler,
                        public Net::ISendPreProcesHandler {
public:
    // The asynchronous slots over the same layout. Their synchronous and
    // asynchronous operations share a signature, so they live apart.
    class Async final : public Net::IEncodeAsyncHandler, public Net::IDecoderAsyncHandler {
    public:
        explicit Async(TestCodec& codec) : mCodec(codec) {}
        Task<void> Encode(Net::IPackage* package, IO::BinaryWriter& writer) override {
            Write(package, writer);
            co_return;
        }
        void EncodeSync(Net::IPackage* package, IO::BinaryWriter& writer) override { Write(package, writer); }
        Task<Net::IPackage*> Decode(IO::BinaryReader& reader) override {
            ++decodes;
            co_return mCodec.Read(reader);
        }
        Net::IPackage* DecodeSync(IO::BinaryReader& reader) override {
            ++decodes;
            return mCodec.Read(reader);
        }

        // Packages this side decoded.
        std::atomic<int> decodes{0};

    private:
        TestCodec& mCodec;
    };

    ~TestCodec() override {
        for (Net::IPackage* package : rejected) ReferencePool::Release(package);
    }

    void Encode(Net::IPackage* package, IO::BinaryWriter& writer) override { Write(package, writer); }
    Net::IPackage* Decode(IO::BinaryReader& reader) override { return Read(reader); }

    bool PostProcessing(Net::INetChannel*, Net::IPackage* package) override {
        if (!reject || !reject(*static_cast<TestPackage*>(package))) return true;
        std::lock_guard lock(mutex);
        rejected.push_back(package);
        return false;
    }

    Net::IPackage* Proces(Net::INetChannel*, const std::any& message) override {
        ++processed;
        const auto* m = std::any_cast<TestMessage>(&message);
        if (m == nullptr) return nullptr;
        return TestPackage::Make(m->serial, m->text);
    }

    static void Write(Net::IPackage* package, IO::BinaryWriter& writer) {
        const std::string text = static_cast<TestPackage*>(package)->Text();
        if (text == "throw") throw std::runtime_error("codec refused");
        writer.Write(package->CSerialId());
        writer.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    Net::IPackage* Read(IO::BinaryReader& reader) {
        ++decoded;
        const std::uint32_t serial = reader.ReadUInt32();
        std::string text;
        for (std::vector<std::uint8_t> chunk; !(chunk = reader.ReadBytes(4096)).empty();)
            text.append(chunk.begin(), chunk.end());
        if (text == "throw") throw std::runtime_error("codec refused");
        return TestPackage::Make(serial, std::move(text));
    }

    // Wire bytes of one package, as the codec writes them.
    static std::vector<std::uint8_t> Bytes(std::uint32_t serial, const std::string& text) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(serial >> (8 * i)));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }

    Async async{*this};
    std::function<bool(const TestPackage&)> reject;
    std::mutex mutex;
    std::vector<Net::IPackage*> rejected;
    std::atomic<int> processed{0};
    std::atomic<int> decoded{0};
};

// A connection's serializer over the codec's synchronous slots, for the
// connection tests that run without a channel: Decode gives an IPackage*
// (the caller releases it), Encode makes the package from a TestMessage,
// writes it and releases it.
class TestSerializer final : public Net::ISerializer {
public:
    explicit TestSerializer(TestCodec& codec) : mCodec(codec) {}

    std::any Decode(Net::StreamBuffer& buffer) override {
        IO::MemoryStream view(buffer.AsSpan());
        IO::BinaryReader reader(view);
        return mCodec.async.DecodeSync(reader);
    }
    bool Encode(IO::BinaryWriter& writer, const std::any& message) override {
        Net::IPackage* package = mCodec.Proces(nullptr, message);
        if (package == nullptr) return false;
        struct Release {
            Net::IPackage* p;
            ~Release() { ReferencePool::Release(p); }
        } release{package};
        mCodec.async.EncodeSync(package, writer);
        return true;
    }

private:
    TestCodec& mCodec;
};

}  // namespace Framework::Testing

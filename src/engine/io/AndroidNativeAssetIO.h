#pragma once

#include "framework/io/Stream.h"
#include "platform/java/JavaValue.h"

#include <memory>
#include <string>
#include <string_view>

namespace Framework {

// A read-only, seekable stream over one file inside the application package,
// served by the native plug-in "ApkNativeIO". It may be read from any thread;
// off the main thread each native call runs with the thread attached to the
// Java VM. One stream is not for two threads at once.
class AndroidNativeAssetIO final : public IO::Stream {
public:
    // The plug-in's asset manager bound to the activity's Java asset manager,
    // which it keeps alive.
    class NativeAssetMgrHost {
    public:
        NativeAssetMgrHost(Java::JavaObject javaAssetMgrObject, void* nativeAssetMgrPtr)
            : NativeAssetMgrPtr(nativeAssetMgrPtr), _javaAssetMgrObject(std::move(javaAssetMgrObject)) {}
        ~NativeAssetMgrHost() { Dispose(); }
        NativeAssetMgrHost(const NativeAssetMgrHost&) = delete;
        NativeAssetMgrHost& operator=(const NativeAssetMgrHost&) = delete;

        void Dispose() noexcept {
            NativeAssetMgrPtr = nullptr;
            _javaAssetMgrObject.reset();
        }

        void* NativeAssetMgrPtr;

    private:
        Java::JavaObject _javaAssetMgrObject;
    };

    // Binds the plug-in to the current activity's asset manager through the
    // installed Java bridge; main thread. On failure the error is passed on
    // and the host stays as it was.
    static void MainThreadInit();
    // The bound host, or none.
    static std::shared_ptr<NativeAssetMgrHost> Host();

    // Opens `assetPath`: a path under the built-in assets path is taken
    // relative to it, anything else is passed to the plug-in as it is.
    // FileNotFoundException with the path the plug-in was given when the
    // package has no such file; InvalidOperationException when no host is
    // bound. Off the main thread the open, like every native call, runs
    // with the thread attached to the Java VM.
    explicit AndroidNativeAssetIO(std::string_view assetPath);
    ~AndroidNativeAssetIO() override;
    AndroidNativeAssetIO(const AndroidNativeAssetIO&) = delete;
    AndroidNativeAssetIO& operator=(const AndroidNativeAssetIO&) = delete;

    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override { Seek(position, IO::SeekOrigin::Begin); }

    // ArgumentOutOfRangeException "offset" or "count" for a negative one;
    // ArgumentException "buffer length offset count invalid" when the range
    // passes the buffer's end.
    std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;
    // NotSupportedException "Write" and "SetLength".
    void Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;
    void SetLength(std::int64_t length) override;
    std::int64_t Seek(std::int64_t offset, IO::SeekOrigin origin) override;
    void Flush() override {}
    // A second close makes no native call.
    void Close() override;

    // The path the plug-in was asked for.
    const std::string& AssetPath() const noexcept { return mAssetPath; }

private:
    void* OpenHandle() const;

    std::string mAssetPath;
    void* _nativeAssetPtr = nullptr;
};

}  // namespace Framework

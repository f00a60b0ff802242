/*
 * Reads files in the Android application package through functions looked up in a native plug-in.
 * MainThreadInit has to succeed first: it gets the activity's asset manager over the Java bridge
 * and publishes it, with its native counterpart, as a shared host behind a mutex. The constructor
 * shortens the path and opens a native file with that host. Length, Position, Read and Seek then
 * pass the file through Open, which rejects a closed stream, and Native, which attaches the
 * calling thread where needed.
 */
#include "engine/io/AndroidNativeAssetIO.h"

#include "engine/io/NativeAssetPlugin.h"
#include "engine/io/PathPrefix.h"
#include "engine/io/ThreadHelper.h"
#include "framework/base/Exceptions.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaPlayer.h"

#include <mutex>

namespace Framework {
namespace {

using GetAssetMgrFn = void*(void* javaVm, void* javaAssetManager);
using OpenFileFn = void*(void* assetManager, const char* path, std::int32_t mode);
using GetLengthFileFn = std::int64_t(void* file);
using SeekFileFn = std::int64_t(void* file, std::int64_t offset, std::int32_t origin);
using PositionFileFn = std::int64_t(void* file);
using ReadFileFn = std::int32_t(void* file, void* destination, std::uint64_t count);
using CloseFileFn = void(void* file);

// Each entry ties an exported name to a signature. The compiler cannot check either against the
// plug-in, so both have to change together with it.
NativeAssetFunction<GetAssetMgrFn> gGetAssetMgr("NativeIO_GetAssetMgr");
NativeAssetFunction<OpenFileFn> gOpenFile("NativeIO_OpenFile");
NativeAssetFunction<GetLengthFileFn> gGetLengthFile("NativeIO_GetLengthFile");
NativeAssetFunction<SeekFileFn> gSeekFile("NativeIO_SeekFile");
NativeAssetFunction<PositionFileFn> gPositionFile("NativeIO_PositionFile");
NativeAssetFunction<ReadFileFn> gReadFile("NativeIO_ReadFile");
NativeAssetFunction<CloseFileFn> gCloseFile("NativeIO_CloseFile");

// The random-access mode of the platform's native asset manager.
constexpr std::int32_t kOpenModeRandom = 1;

// Guards only the shared pointer below; the native calls run outside it.
std::mutex gHostMutex;
std::shared_ptr<AndroidNativeAssetIO::NativeAssetMgrHost> _threadLocalAssetMgrHost;

// Runs one native call; off the main thread with the thread attached to the
// Java VM for the call's duration (undone on failure too, and only when this
// call attached it).
template <class Call>
auto Native(Call&& call) {
    if (ThreadHelper::IsInMainThread()) return call();
    // Has to be a named local: it lives until call() has returned, whereas an unnamed temporary
    // would be gone before the call began.
    const Java::ThreadAttachment attachment = Java::JavaBridge::Current().AttachCurrentThread();
    return call();
}

std::shared_ptr<AndroidNativeAssetIO::NativeAssetMgrHost> DoBuildHost() {
    // The class and activity holders go at the end of this scope whatever
    // happens; only the asset manager object is kept, by the host.
    Java::IJavaBridge& bridge = Java::JavaBridge::Current();
    const std::shared_ptr<Java::IJavaClass> player = bridge.FindClass(Java::kPlayerClassName);
    const Java::JavaObject activity = player->GetStaticObjectField(Java::kCurrentActivityField);
    if (!activity) throw InvalidOperationException("There is no current activity to take the asset manager from.");
    Java::JavaObject assets = activity->CallObject("getAssets");
    if (!assets) throw InvalidOperationException("The activity has no asset manager.");
    void* native = gGetAssetMgr.Get()(bridge.VmPointer(), assets->RawReference());
    if (!native) throw InvalidOperationException("The native asset manager could not be bound.");
    // The Java object moves into the host because the native manager is usable only while that
    // object is alive.
    return std::make_shared<AndroidNativeAssetIO::NativeAssetMgrHost>(std::move(assets), native);
}

// The part of `assetPath` inside the built-in assets, when it lies there.
std::string Shortened(std::string_view assetPath) {
    const std::string root = ThreadHelper::EngineStreamingAssetsPath();
    return std::string(RelativeToFolder(assetPath, root).value_or(assetPath));
}

}  // namespace

void AndroidNativeAssetIO::MainThreadInit() {
    // Built before the lock is taken, so the Java calls do not hold the mutex and an exception
    // leaves the published host untouched.
    auto host = DoBuildHost();
    std::lock_guard lock(gHostMutex);
    _threadLocalAssetMgrHost = std::move(host);
}

std::shared_ptr<AndroidNativeAssetIO::NativeAssetMgrHost> AndroidNativeAssetIO::Host() {
    // The caller gets its own share of the host, which stays alive even if MainThreadInit replaces
    // the published one meanwhile.
    std::lock_guard lock(gHostMutex);
    return _threadLocalAssetMgrHost;
}

AndroidNativeAssetIO::AndroidNativeAssetIO(std::string_view assetPath) : mAssetPath(Shortened(assetPath)) {
    // The plug-in takes a C string: an embedded NUL would open another file.
    if (mAssetPath.find('\0') != std::string::npos) throw ArgumentException("Illegal characters in path.");
    _nativeAssetPtr = OpenHandle();
    if (!_nativeAssetPtr) throw FileNotFoundException(mAssetPath);
}

void* AndroidNativeAssetIO::OpenHandle() const {
    const auto host = Host();
    if (!host || !host->NativeAssetMgrPtr) {
        throw InvalidOperationException("The package's asset manager is not bound; cannot open " + mAssetPath + ".");
    }
    void* manager = host->NativeAssetMgrPtr;
    const char* path = mAssetPath.c_str();
    // The local host above keeps the manager alive during this call. A null result is returned as
    // it is, and the constructor turns it into FileNotFoundException.
    return Native([manager, path] { return gOpenFile.Get()(manager, path, kOpenModeRandom); });
}

AndroidNativeAssetIO::~AndroidNativeAssetIO() {
    try {
        // Destructors are noexcept by default, so an exception that got out of here would end the
        // process.
        Close();
    } catch (const std::exception&) {
        // Nothing to tell from a destructor; the handle is lost either way.
    }
}

namespace {
// Checked before the native call, so the plug-in is not handed a null file.
void* Open(void* handle) {
    if (!handle) throw InvalidOperationException("Cannot access a closed stream.");
    return handle;
}
}  // namespace

std::int64_t AndroidNativeAssetIO::Length() const {
    void* file = Open(_nativeAssetPtr);
    return Native([file] { return gGetLengthFile.Get()(file); });
}

std::int64_t AndroidNativeAssetIO::Position() const {
    void* file = Open(_nativeAssetPtr);
    return Native([file] { return gPositionFile.Get()(file); });
}

std::int32_t AndroidNativeAssetIO::Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) {
    if (offset < 0) throw ArgumentOutOfRangeException("offset");
    if (count < 0) throw ArgumentOutOfRangeException("count");
    // Compares by subtraction, so offset plus count cannot overflow; the first test keeps the
    // subtraction from wrapping. With a buffer of 10 and offset 8, a count of 4 fails because only
    // 2 bytes remain, while offset 10 with count 0 passes.
    if (static_cast<std::size_t>(offset) > buffer.size() ||
        buffer.size() - static_cast<std::size_t>(offset) < static_cast<std::size_t>(count)) {
        throw ArgumentException("buffer length offset count invalid");
    }
    // Comes after the argument checks, so a bad range is reported as such even on a closed stream.
    void* file = Open(_nativeAssetPtr);
    std::uint8_t* destination = buffer.data() + offset;
    const std::int32_t read = Native([file, destination, count] {
        return gReadFile.Get()(file, destination, static_cast<std::uint64_t>(count));
    });
    // A negative count is the plug-in's failure, never a number of bytes.
    if (read < 0 || read > count) throw InvalidOperationException("Could not read " + mAssetPath + " in the package.");
    // May be less than count, so callers have to go by this number and not assume a full buffer.
    return read;
}

void AndroidNativeAssetIO::Write(std::span<const std::uint8_t>, std::int32_t, std::int32_t) {
    throw NotSupportedException("Write");
}

void AndroidNativeAssetIO::SetLength(std::int64_t) { throw NotSupportedException("SetLength"); }

std::int64_t AndroidNativeAssetIO::Seek(std::int64_t offset, IO::SeekOrigin origin) {
    void* file = Open(_nativeAssetPtr);
    // Mapped by hand so that the plug-in's numbers do not depend on how the enum is declared. An
    // origin that is neither Begin nor Current is sent as 2.
    const std::int32_t nativeOrigin = origin == IO::SeekOrigin::Begin ? 0 : origin == IO::SeekOrigin::Current ? 1 : 2;
    const std::int64_t position = Native([file, offset, nativeOrigin] { return gSeekFile.Get()(file, offset, nativeOrigin); });
    // Any negative result ends up here, whatever made the native seek fail.
    if (position < 0) {
        throw InvalidOperationException("An attempt was made to move the position before the beginning of the stream.");
    }
    return position;
}

void AndroidNativeAssetIO::Close() {
    if (_nativeAssetPtr) {
        void* file = _nativeAssetPtr;
        // The pointer is cleared only after this returns. If it throws, the stream still counts as
        // open and a later Close, such as the destructor's, tries again.
        Native([file] { gCloseFile.Get()(file); });
    }
    _nativeAssetPtr = nullptr;
}

}  // namespace Framework

// The stand-in of the package's native asset reader over libzip. Stored
// entries are read where they lie in the archive; a deflated entry is
// inflated into memory once when it is opened, up to a size limit, since
// random access into deflated data would mean inflating from the start on
// every backward seek.
#include "ApkNativeIO.h"

#include <zip.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Serves assets out of a zip archive through a C interface of opaque pointers, with seeking and
// call counters. A successful NativeIO_StandIn_SetPackage installs the current archive, and until
// then NativeIO_GetAssetMgr returns null. The pointer it hands out goes to NativeIO_OpenFile,
// which yields a File for the length, seek, position and read calls until NativeIO_CloseFile
// deletes it. The registry and each archive have their own mutex, and the counters are relaxed
// atomics. A File's position has no lock, so a File belongs to one thread at a time.
constexpr std::string_view kAssetsFolder = "assets/";
// Same order as the Function enumerators: a name's index here is also its slot in gCalls, so
// "NativeIO_ReadFile" and ReadFile both mean slot 5.
constexpr std::array<std::string_view, 7> kFunctions = {
    "NativeIO_GetAssetMgr", "NativeIO_OpenFile",  "NativeIO_GetLengthFile", "NativeIO_SeekFile",
    "NativeIO_PositionFile", "NativeIO_ReadFile", "NativeIO_CloseFile",
};
enum Function { GetAssetMgr, OpenFile, GetLengthFile, SeekFile, PositionFile, ReadFile, CloseFile };

std::array<std::atomic<std::uint64_t>, kFunctions.size()> gCalls{};
std::atomic<std::int64_t> gOpenFiles{0};
std::atomic<std::uint64_t> gInflateLimit{256ull << 20};

void Count(Function f) { gCalls[f].fetch_add(1, std::memory_order_relaxed); }

// One opened archive. libzip's archive is not safe for use by two threads
// at once, so every read goes through its lock.
struct Archive {
    std::mutex mutex;
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<Archive> current;
    // Managers already handed out stay valid for the process's life.
    std::vector<std::shared_ptr<Archive>> handedOut;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // outlives every static destructor that may close a file
    return *registry;
}

// The archive pointer does not own; the registry's handedOut list keeps the archive alive. A null
// stored means that reads come from inflated, even if that is empty.
struct File {
    Archive* archive = nullptr;
    zip_file_t* stored = nullptr;       // read in place
    std::vector<std::uint8_t> inflated; // or held whole
    std::int64_t length = 0;
    std::int64_t position = 0;
};

// Holds the archive lock to the end, inflation included, so other opens and stored reads on that
// archive wait. The path "a/b.txt" looks up "assets/a/b.txt".
File* OpenEntry(Archive& archive, const char* path) {
    std::lock_guard lock(archive.mutex);
    const std::string name = std::string(kAssetsFolder) + path;
    const zip_int64_t index = zip_name_locate(archive.zip, name.c_str(), 0);
    if (index < 0) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return nullptr;
    // libzip marks in valid which fields it filled in; the size and method both steer the code
    // below.
    if ((st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_METHOD) == 0) return nullptr;
    if (st.name && std::strlen(st.name) > 0 && st.name[std::strlen(st.name) - 1] == '/') return nullptr;
    if (st.size > static_cast<zip_uint64_t>(INT64_MAX)) return nullptr;
    auto file = std::make_unique<File>();
    file->archive = &archive;
    file->length = static_cast<std::int64_t>(st.size);
    zip_file_t* zf = zip_fopen_index(archive.zip, static_cast<zip_uint64_t>(index), 0);
    if (!zf) return nullptr;
    // The open libzip handle passes to the File here, and NativeIO_CloseFile closes it.
    if (st.comp_method == ZIP_CM_STORE) {
        file->stored = zf;
        return file.release();
    }
    // Checked against the declared size before memory is reserved. An entry of exactly the limit
    // still opens, and stored entries never get this far.
    if (st.size > gInflateLimit.load(std::memory_order_relaxed)) {
        zip_fclose(zf);
        return nullptr;
    }
    file->inflated.resize(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    // One zip_fread may deliver less than asked, hence the loop. An empty entry skips it and
    // counts as whole.
    while (done < file->inflated.size()) {
        const zip_int64_t n = zip_fread(zf, file->inflated.data() + done, file->inflated.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A short or failed inflation (a damaged entry) serves nothing rather than a cut file.
    const bool whole = done == file->inflated.size();
    zip_fclose(zf);
    if (!whole) return nullptr;
    return file.release();
}

}  // namespace

extern "C" {

void* NativeIO_GetAssetMgr(void* /*javaVm*/, void* /*javaAssetManager*/) {
    Count(GetAssetMgr);
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.current) return nullptr;
    registry.handedOut.push_back(registry.current);
    return registry.current.get();
}

void* NativeIO_OpenFile(void* assetManager, const char* path, int32_t /*mode*/) {
    Count(OpenFile);
    if (!assetManager || !path) return nullptr;
    File* file = OpenEntry(*static_cast<Archive*>(assetManager), path);
    if (file) gOpenFiles.fetch_add(1, std::memory_order_relaxed);
    return file;
}

int64_t NativeIO_GetLengthFile(void* file) {
    Count(GetLengthFile);
    return file ? static_cast<File*>(file)->length : -1;
}

int64_t NativeIO_SeekFile(void* file, int64_t offset, int32_t origin) {
    Count(SeekFile);
    if (!file) return -1;
    auto& f = *static_cast<File*>(file);
    std::int64_t base = 0;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = f.position; break;
        case 2: base = f.length; break;
        default: return -1;
    }
    // The base is never negative, so only a positive offset can overflow. With length 100 and
    // origin 2, offset -10 gives 90; offset 5 gives 105, which is accepted, and a read there
    // returns 0. A refused seek leaves the position as it was.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    f.position = base + offset;
    return f.position;
}

int64_t NativeIO_PositionFile(void* file) {
    Count(PositionFile);
    return file ? static_cast<File*>(file)->position : -1;
}

int32_t NativeIO_ReadFile(void* file, void* destination, uint64_t count) {
    Count(ReadFile);
    if (!file || (!destination && count > 0)) return -1;
    auto& f = *static_cast<File*>(file);
    if (f.position >= f.length || count == 0) return 0;
    std::uint64_t n = static_cast<std::uint64_t>(f.length - f.position);
    if (count < n) n = count;
    // The result is an int32_t, so a larger request is cut short and the caller must read again
    // for the rest.
    if (n > INT32_MAX) n = INT32_MAX;
    if (!f.stored) {
        std::memcpy(destination, f.inflated.data() + f.position, static_cast<std::size_t>(n));
        f.position += static_cast<std::int64_t>(n);
        return static_cast<int32_t>(n);
    }
    std::lock_guard lock(f.archive->mutex);
    // NativeIO_SeekFile changes only f.position, so libzip's own position is set before each read.
    // An error midway returns -1 without moving f.position, and the next read starts from the same
    // place.
    if (zip_fseek(f.stored, f.position, SEEK_SET) != 0) return -1;
    std::uint64_t done = 0;
    while (done < n) {
        const zip_int64_t got = zip_fread(f.stored, static_cast<std::uint8_t*>(destination) + done, n - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    f.position += static_cast<std::int64_t>(done);
    return static_cast<int32_t>(done);
}

void NativeIO_CloseFile(void* file) {
    Count(CloseFile);
    if (!file) return;
    auto* f = static_cast<File*>(file);
    // Closing a libzip handle touches its archive, so it needs the lock; an inflated file does
    // not.
    if (f->stored) {
        std::lock_guard lock(f->archive->mutex);
        zip_fclose(f->stored);
    }
    delete f;
    gOpenFiles.fetch_sub(1, std::memory_order_relaxed);
}

int32_t NativeIO_StandIn_SetPackage(const char* archivePath) {
    if (!archivePath) return -1;
    int error = 0;
    // ZIP_CHECKCONS makes libzip refuse an archive that fails its consistency checks. On failure
    // the previous package stays current.
    zip_t* zip = zip_open(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return -1;
    auto archive = std::make_shared<Archive>();
    archive->zip = zip;
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Managers and files already handed out keep using the old archive. One that was never handed
    // out is discarded here.
    registry.current = std::move(archive);
    return 0;
}

void NativeIO_StandIn_SetInflateLimit(uint64_t bytes) { gInflateLimit.store(bytes, std::memory_order_relaxed); }

// Needs the full exported name; an unknown name gives 0, just like a function not yet called.
uint64_t NativeIO_StandIn_CallCount(const char* function) {
    if (!function) return 0;
    for (std::size_t i = 0; i < kFunctions.size(); ++i) {
        if (kFunctions[i] == function) return gCalls[i].load(std::memory_order_relaxed);
    }
    return 0;
}

void NativeIO_StandIn_ResetCounts(void) {
    for (auto& c : gCalls) c.store(0, std::memory_order_relaxed);
}

int64_t NativeIO_StandIn_OpenFiles(void) { return gOpenFiles.load(std::memory_order_relaxed); }

}  // extern "C"

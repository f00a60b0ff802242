/*
 * Moves package files from a content server to disk; a bundle gets its final name by a rename,
 * after its bytes are checked and flushed. A request goes through FetchRemoteFile to Attempt,
 * which alternates between two hosts. A bundle goes through FetchBundleFile, whose tries share one
 * part file and end in CompletePartFile on the package worker. ResourceDownloaderOperation runs
 * several of those at once and changes its state on the main thread: Pump launches files, Landed
 * takes a result and pumps again, FinishIfDone closes the operation. A generation counter drops
 * results of launches that a pause or cancel has stopped.
 */
#include "platform/packages/runtime/Remote.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/Digest.h"
#include "platform/packages/runtime/ContentPackages.h"
#include "platform/packages/runtime/Services.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace Packages {
namespace {

namespace fs = std::filesystem;

std::string HostOf(std::string_view url, std::size_t schemeLength) {
    std::string_view rest = url.substr(schemeLength);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // An IPv6 host keeps its brackets, since its own colons would confuse the port search below.
    // Without a closing bracket, npos + 1 is 0 and the host comes out empty, which is no loopback.
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

// Compares text and resolves no names. The digit test refuses a DNS name that merely starts with
// "127.", such as "127.0.0.1.example".
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

// Reads errno, so nothing that can change errno may run between the failed call and this one.
void ThrowErrno(const std::string& what) { throw Framework::Exception(what + ": " + std::strerror(errno)); }

// Closes its descriptor on every way out of a scope. It must not be copied, or both copies would
// close the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Makes one request and calls itself through `retry` with the next attempt number. A path ends
// either in `done` or in `retry`, and the last error travels along until the tries run out.
void Attempt(std::shared_ptr<IRemoteServices> remote, std::string fileName, FetchOptions options, std::stop_token cancel,
             int attempt, std::string lastError, std::function<void(std::string, std::vector<std::uint8_t>)> done) {
    if (attempt >= options.tries) {
        done(std::move(lastError), {});
        return;
    }
    // Attempts 0 and 2 ask the main host, 1 and 3 the fallback.
    std::string url = attempt % 2 == 0 ? remote->GetRemoteMainURL(fileName) : remote->GetRemoteFallbackURL(fileName);
    if (options.timeStamp) {
        url += "?t=" + std::to_string(Framework::Clock::Current().UnixMilliseconds());
    }
    // Captures by value because the completion handler below uses it after this call has returned.
    const auto retry = [=](std::string error) {
        Attempt(remote, fileName, options, cancel, attempt + 1, std::move(error), done);
    };
    if (!IsAllowedContentUrl(url)) {
        retry(url + ": only https is allowed outside this machine");
        return;
    }
    Http::HttpRequest request;
    request.url = url;
    request.timeout = options.timeout;
    request.stallTimeout = options.stallTimeout;
    request.maxBodyBytes = options.maxBytes;
    request.bodyFile = options.bodyFile;
    request.rangeStart = options.rangeStart;
    request.urlRule = Http::UrlRule::SecureOrLoopback;
    Http::HttpClient::Shared().Send(std::move(request), cancel).OnCompleted([=](const auto& completion) mutable {
        Http::HttpOutcome outcome;
        try {
            outcome = completion.Result();
        } catch (const std::exception& e) {
            retry(e.what());
            return;
        }
        // A cancelled request ends here; a retry would only start what the caller has just
        // stopped.
        if (outcome->failure == Http::HttpFailure::Cancelled) {
            done(outcome->error, {});
            return;
        }
        if (outcome->failure != Http::HttpFailure::None) {
            retry(url + ": " + outcome->error);
            return;
        }
        // A 206 counts only when a range was asked for; a 200 is taken for ranged requests too.
        const bool ranged = options.rangeStart > 0 && outcome->status == 206;
        if (outcome->status != 200 && !ranged) {
            // The part does not fit what the server has: start over.
            if (outcome->status == 416 && !options.bodyFile.empty()) ::unlink(options.bodyFile.c_str());
            retry(url + ": HTTP status " + std::to_string(outcome->status));
            return;
        }
        done({}, std::move(outcome->body));
    });
}

}  // namespace

bool IsAllowedContentUrl(std::string_view url) {
    if (url.starts_with("https://")) return true;
    return url.starts_with("http://") && IsLoopbackHost(HostOf(url, 7));
}

void WriteFileDurably(const fs::path& folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the part fails and
    // throws.
    fs::create_directories(folder, ec);
    const fs::path part = folder / (name + ".part");
    {
        Fd file{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (file.fd < 0) ThrowErrno(part.string());
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(file.fd, bytes.data() + written, bytes.size() - written);
            // A signal may interrupt the write before any byte went out; that is no error. A short
            // write just advances `written` and the loop sends the rest.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // unlink may overwrite errno, and ThrowErrno must report the failed write.
                const int saved = errno;
                ::unlink(part.c_str());
                errno = saved;
                ThrowErrno(part.string());
            }
            written += static_cast<std::size_t>(n);
        }
        if (::fsync(file.fd) != 0) {
            ::unlink(part.c_str());
            ThrowErrno(part.string());
        }
    }
    // The scope above has closed the part by now. The rename replaces an existing file of that
    // name in one step, so a reader sees the old content or the new.
    if (::rename(part.c_str(), (folder / name).c_str()) != 0) {
        ::unlink(part.c_str());
        ThrowErrno((folder / name).string());
    }
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

std::string CheckBundleBytes(const BundleInfo& info, std::span<const std::uint8_t> bytes) {
    // The size goes first because it is cheap and spares hashing a file that is plainly wrong.
    if (bytes.size() != info.size) {
        return info.fileName + ": " + std::to_string(bytes.size()) + " bytes where the manifest says " + std::to_string(info.size);
    }
    if (Sha256Hex(bytes) != info.sha256) return info.fileName + ": the SHA-256 does not match the manifest";
    return {};
}

void SyncFolder(const fs::path& folder) {
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// The returns before `error` is declared leave the part where it is, so a short one can be
// resumed. From there on an error deletes the part, since resuming it could not lead to the right
// bytes.
std::string CompletePartFile(const fs::path& folder, const BundleInfo& info, bool syncFolder) {
    const fs::path part = folder / (info.fileName + ".part");
    Fd file{::open(part.c_str(), O_RDWR | O_CLOEXEC)};
    if (file.fd < 0) return info.fileName + ": nothing was received";
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return part.string() + ": " + std::strerror(errno);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < info.size) {
        return info.fileName + ": " + std::to_string(size) + " of " + std::to_string(info.size) + " bytes arrived";
    }
    std::string error;
    if (size > info.size) {
        error = info.fileName + ": " + std::to_string(size) + " bytes where the manifest says " + std::to_string(info.size);
    } else {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
        std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
        while (ok) {
            const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            // Zero means the end of the file; a negative count is a read error and fails the
            // check.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) == 1;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ok = ok && EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1;
        static constexpr char kHex[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            // High half first: the byte 0xAF becomes "af". Digits are lower case and compared as
            // text with the manifest's hash.
            hex += kHex[digest[i] >> 4];
            hex += kHex[digest[i] & 15];
        }
        if (!ok) error = part.string() + ": could not be read";
        else if (hex != info.sha256) error = info.fileName + ": the SHA-256 does not match the manifest";
    }
    // The flush must come before the rename, or a crash could leave the final name on bytes that
    // never reached the disk.
    if (error.empty() && ::fsync(file.fd) != 0) error = part.string() + ": " + std::strerror(errno);
    if (error.empty() && ::rename(part.c_str(), (folder / info.fileName).c_str()) != 0) {
        error = (folder / info.fileName).string() + ": " + std::strerror(errno);
    }
    if (!error.empty()) {
        ::unlink(part.c_str());
        return error;
    }
    if (syncFolder) SyncFolder(folder);
    return {};
}

void FetchRemoteFile(std::shared_ptr<IRemoteServices> remote, std::string fileName, FetchOptions options,
                     std::stop_token cancel, std::function<void(std::string, std::vector<std::uint8_t>)> done) {
    // With no remote, `done` runs on the caller's thread before this function returns.
    if (!remote) {
        done("no content server is configured", {});
        return;
    }
    Attempt(std::move(remote), std::move(fileName), options, std::move(cancel), 0, {}, std::move(done));
}

namespace {

// The remote with main and fallback exchanged.
std::shared_ptr<IRemoteServices> Swapped(std::shared_ptr<IRemoteServices> remote) {
    // Holds the wrapped remote by shared pointer, so it lives as long as a request that still asks
    // for URLs.
    struct Swap final : IRemoteServices {
        std::shared_ptr<IRemoteServices> inner;
        std::string GetRemoteMainURL(std::string_view n) override { return inner->GetRemoteFallbackURL(n); }
        std::string GetRemoteFallbackURL(std::string_view n) override { return inner->GetRemoteMainURL(n); }
    };
    auto swapped = std::make_shared<Swap>();
    swapped->inner = std::move(remote);
    return swapped;
}

// One try: request, then check on the package worker, then either report or call itself with the
// next index. Each round looks at the part again, so it resumes from whatever the last one left.
void FetchBundleTry(BundleFetch fetch, std::stop_token cancel, int tryIndex, std::function<void(std::string)> done) {
    FetchOptions options;
    options.stallTimeout = fetch.stallTimeout;
    // One byte over the size tells a longer body from a right one.
    options.maxBytes = static_cast<std::size_t>(fetch.info.size) + 1;
    options.tries = 1;
    // A part left by an earlier try resumes; names carry the content hash,
    // so its bytes belong to this very file.
    const fs::path part = fetch.folder / (fetch.info.fileName + ".part");
    std::error_code ec;
    fs::create_directories(fetch.folder, ec);
    const auto held = fs::file_size(part, ec);
    // With 400 of 1000 bytes held the request starts at 400. A part of 1000 or more is not
    // resumed, as nothing would be left to ask for, and the request starts at 0.
    if (!ec && held > 0 && held < fetch.info.size) options.rangeStart = held;
    options.bodyFile = part.string();
    auto remote = fetch.remote;
    // With `tries` at 1, Attempt asks just for the main URL, so an odd try reaches the fallback by
    // exchanging the two. For firstTry 1 and tryIndex 0 the sum is 1: fallback.
    if ((fetch.firstTry + tryIndex) % 2 == 1 && remote) remote = Swapped(remote);
    // Copied first, because `fetch` is moved into the callback within the same call and arguments
    // are evaluated in no fixed order.
    const std::string fileName = fetch.info.fileName;
    FetchRemoteFile(remote, fileName, options, cancel,
                    [fetch = std::move(fetch), cancel, tryIndex, done = std::move(done)](std::string error, std::vector<std::uint8_t>) {
                        auto complete = [fetch, cancel, tryIndex, done, error = std::move(error)] {
                            // The part decides, not the transfer: if it turns out whole and
                            // matching, the bundle is a success even though the request reported
                            // an error.
                            std::string result = CompletePartFile(fetch.folder, fetch.info, fetch.syncFolder);
                            // A failed transfer keeps its own error; a short
                            // part stays for the next try.
                            if (!result.empty() && !error.empty()) result = error;
                            // With 4 attempts the indexes run from 0 to 3. A stop request ends the
                            // series early.
                            if (result.empty() || tryIndex + 1 >= fetch.attempts || cancel.stop_requested()) {
                                done(std::move(result));
                                return;
                            }
                            FetchBundleTry(fetch, cancel, tryIndex + 1, done);
                        };
                        // Checking and renaming run off the transfer worker.
                        if (!ContentPackages::TrySchedule(0, complete)) done(fetch.info.fileName + ": the content library was shut down");
                    });
}

}  // namespace

void FetchBundleFile(BundleFetch fetch, std::stop_token cancel, std::function<void(std::string error)> done) {
    fetch.attempts = std::max(1, fetch.attempts);
    FetchBundleTry(std::move(fetch), std::move(cancel), 0, std::move(done));
}

// Collects the names still in use and deletes the other regular files. With no versions, or a null
// first one, it deletes nothing.
void RemoveObsoleteFiles(const fs::path& folder, const std::vector<std::shared_ptr<const Manifest>>& versions) {
    if (versions.empty() || !versions.front()) return;
    const Manifest& manifest = *versions.front();
    std::set<std::string, std::less<>> kept{VersionFileName(manifest.package)};
    const auto keep = [&](const Manifest& m) {
        kept.insert(ManifestFileName(m.package, m.version));
        kept.insert(HashFileName(m.package, m.version));
        for (const auto& b : m.bundles) {
            kept.insert(b.fileName);
            kept.insert(b.fileName + ".part");
        }
    };
    for (const auto& m : versions) {
        if (m) keep(*m);
    }
    // The version a next start would read keeps its files too.
    try {
        const auto text = ReadFileBytes(folder / VersionFileName(manifest.package));
        const std::string saved = ParseVersionFile({reinterpret_cast<const char*>(text.data()), text.size()}, "version file");
        if (!kept.contains(ManifestFileName(manifest.package, saved))) {
            // Kept before the manifest is read, so that these two files stay even if parsing fails
            // below.
            kept.insert(ManifestFileName(manifest.package, saved));
            kept.insert(HashFileName(manifest.package, saved));
            const auto bytes = ReadFileBytes(folder / ManifestFileName(manifest.package, saved));
            keep(ParseManifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, "saved manifest"));
        }
    } catch (const std::exception&) {
        // No readable saved version: only the active one is kept.
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Directories are left alone, as are files whose names are in use.
        if (kept.contains(name) || !it->is_regular_file(ec)) continue;
        // Parts of this version's manifest and hash, being saved now.
        if (name.ends_with(".part") && kept.contains(name.substr(0, name.size() - 5))) continue;
        if (fs::remove(it->path(), ec)) Framework::Log::Info("Removed {0}: version {1} no longer uses it.", it->path().string(), manifest.version);
    }
}

ResourceDownloaderOperation::ResourceDownloaderOperation(std::string packageName, std::vector<BundleInfo> files, Settings settings)
    : mPackageName(std::move(packageName)), mSettings(std::move(settings)) {
    for (auto& info : files) {
        mTotalBytes += static_cast<std::int64_t>(info.size);
        File file;
        file.info = std::move(info);
        mFiles.push_back(std::move(file));
    }
    // A limit of 0 would never launch a file. Retries of 0 still leave the first try.
    mSettings.maxConcurrent = std::max(1, mSettings.maxConcurrent);
    mSettings.retries = std::max(0, mSettings.retries);
}

ResourceDownloaderOperation::~ResourceDownloaderOperation() {
    for (auto& f : mFiles) {
        if (f.stop) f.stop->request_stop();
    }
}

float ResourceDownloaderOperation::Progress() const noexcept {
    // A finished operation reads 1, failed or not. A zero total must not reach the division: an
    // empty list reads 1, a list of empty files 0 until it is done. Otherwise 30 of 120 bytes give
    // 0.25.
    if (IsDone() || mTotalBytes == 0) return IsDone() || mFiles.empty() ? 1.0f : 0.0f;
    return static_cast<float>(static_cast<double>(mDoneBytes) / static_cast<double>(mTotalBytes));
}

void ResourceDownloaderOperation::Combine(const ResourceDownloaderOperation& other) {
    if (other.mPackageName != mPackageName) {
        throw Framework::ArgumentException("A downloader of another package cannot be combined.");
    }
    if (mBegun || other.mBegun) throw Framework::InvalidOperationException("A downloader that has begun cannot be combined.");
    for (const auto& f : other.mFiles) {
        // Files are matched by bundle name, so one wanted by both downloaders is counted and
        // fetched once.
        const bool known = std::any_of(mFiles.begin(), mFiles.end(), [&](const File& mine) { return mine.info.name == f.info.name; });
        if (known) continue;
        mTotalBytes += static_cast<std::int64_t>(f.info.size);
        File file;
        file.info = f.info;
        mFiles.push_back(std::move(file));
    }
}

void ResourceDownloaderOperation::BeginDownload() {
    if (mBegun || IsDone()) return;
    mBegun = true;
    Pump();
}

void ResourceDownloaderOperation::PauseDownload() {
    if (!mBegun || IsDone() || mPaused) return;
    mPaused = true;
    StopAll();
}

void ResourceDownloaderOperation::ResumeDownload() {
    if (!mPaused || IsDone()) return;
    mPaused = false;
    mBegun = true;
    Pump();
}

// Ends the operation through Finish alone; the callbacks in `mOver` are not run on this path.
void ResourceDownloaderOperation::CancelDownload() {
    if (IsDone()) return;
    mCancelled = true;
    StopAll();
    Finish("The download was cancelled.");
}

void ResourceDownloaderOperation::StopAll() {
    // Must go up before files are launched again. A stopped request's answer may already wait in
    // the main thread's queue, and without the new number it would be taken for the answer of the
    // relaunched file.
    ++mGeneration;
    for (auto& f : mFiles) {
        if (!f.running) continue;
        f.stop->request_stop();
        f.running = false;
    }
    mInFlight = 0;
}

// Fills the free slots in list order, then checks for the end. A file whose try failed is neither
// running, done nor failed, so it is picked up again here; an empty list finishes at once.
void ResourceDownloaderOperation::Pump() {
    if (mPaused || mCancelled || IsDone()) return;
    for (std::size_t i = 0; i < mFiles.size() && mInFlight < mSettings.maxConcurrent; ++i) {
        File& f = mFiles[i];
        if (f.running || f.done || f.failed) continue;
        Launch(i);
    }
    FinishIfDone();
}

void ResourceDownloaderOperation::Launch(std::size_t index) {
    File& f = mFiles[index];
    f.running = true;
    ++mInFlight;
    for (const auto& cb : mStart) cb(f.info.fileName, static_cast<std::int64_t>(f.info.size));
    // A stop source cannot be reset once stop was requested, so each launch gets a new one.
    f.stop = std::make_unique<std::stop_source>();
    BundleFetch fetch;
    fetch.remote = mSettings.remote;
    fetch.folder = mSettings.cacheFolder;
    fetch.info = f.info;
    fetch.stallTimeout = mSettings.stallTimeout;
    // The folder is synced once when the download ends, not per file.
    fetch.syncFolder = false;
    // Even tries go to the main host, odd ones to the fallback.
    fetch.firstTry = f.tries;
    // The callback holds the operation, which therefore outlives its requests in flight. The
    // generation is compared on the main thread, where it also changes.
    auto self = shared_from_this();
    const std::uint64_t generation = mGeneration;
    FetchBundleFile(std::move(fetch), f.stop->get_token(), [self, index, generation](std::string result) {
        Engine::PostToMainThread([self, index, generation, result = std::move(result)]() mutable {
            if (generation != self->mGeneration) return;
            self->Landed(index, std::move(result));
        });
    });
}

void ResourceDownloaderOperation::Landed(std::size_t index, std::string error) {
    File& f = mFiles[index];
    if (!f.running) return;
    f.running = false;
    --mInFlight;
    if (error.empty()) {
        f.done = true;
        ++mDoneCount;
        mDoneBytes += static_cast<std::int64_t>(f.info.size);
        for (const auto& cb : mProgressCallbacks) cb(TotalDownloadCount(), mDoneCount, mTotalBytes, mDoneBytes);
    } else {
        ++f.tries;
        f.lastError = std::move(error);
        // With 3 retries the file fails for good on its fourth error, when `tries` is 4. Tries
        // lost to a pause do not count, since their results never get here.
        if (f.tries > mSettings.retries) {
            f.failed = true;
            for (const auto& cb : mErrorCallbacks) cb(f.info.fileName, f.lastError);
        }
    }
    Pump();
}

void ResourceDownloaderOperation::FinishIfDone() {
    // Nothing may be in flight, and the loop below returns while a file is still open. The first
    // failed file in list order supplies the error.
    if (IsDone() || !mBegun || mInFlight > 0) return;
    std::string error;
    for (const auto& f : mFiles) {
        if (!f.done && !f.failed) return;
        if (f.failed && error.empty()) error = "Failed to download " + f.info.fileName + ": " + f.lastError;
    }
    const bool succeeded = error.empty();
    // The renames of every file in, made durable together.
    if (mDoneCount > 0 && !mSettings.cacheFolder.empty()) SyncFolder(mSettings.cacheFolder);
    // Cleanup waits for full success: after a failure the older files may still be needed. It runs
    // on the package worker and asks for the active version only then.
    if (succeeded && mSettings.manifest && !mSettings.cacheFolder.empty()) {
        ContentPackages::TrySchedule(0, [folder = mSettings.cacheFolder, manifest = mSettings.manifest, active = mSettings.active] {
            RemoveObsoleteFiles(folder, {manifest, active ? active() : nullptr});
        });
    }
    for (const auto& cb : mOver) cb(succeeded);
    Finish(std::move(error));
}

}  // namespace Packages

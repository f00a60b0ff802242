/*
 * Sends http and https requests through one libcurl multi handle driven by a single worker thread.
 * Send checks a request on the caller's thread, wraps it in a transfer and queues it under the
 * mutex. The worker takes it into its active map, configures an easy handle and lets libcurl feed
 * the body to memory or to a file. When libcurl reports an end, Done sorts it: a redirect is
 * checked and sent again on the same handle, other ends go to Finish, which frees the transfer and
 * then sets the completion. Cancels reach the worker by id through a second queue.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/HttpHeaders.h"

#include "framework/log/Log.h"
#include "framework/utility/Text.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Http {

namespace {

constexpr int kMaxRedirects = 50;
// Larger reads than libcurl's default keep big downloads cheap.
constexpr long kReceiveBufferBytes = 128 * 1024;
constexpr int kIdleWaitMs = 1000;

struct CurlEasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// The casts matter, since tolower is undefined for a negative char. The four-iterator form of
// std::equal makes texts of different lengths unequal instead of reading past the shorter one.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// What decides whether credentials may follow a redirect.
struct Origin {
    std::string scheme;
    std::string host;
    // Holds the scheme's default when the URL names no port, so an https URL with :443 and the
    // same one without a port have equal origins.
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned int flags) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return std::nullopt;
    std::string result(value);
    curl_free(value);
    return result;
}

// None for text that is no absolute URL; the host is empty when it has none.
std::optional<Origin> OriginOf(const std::string& text) {
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto scheme = UrlPart(url.get(), CURLUPART_SCHEME, 0);
    if (!scheme) return std::nullopt;
    return Origin{std::move(*scheme), UrlPart(url.get(), CURLUPART_HOST, 0).value_or(""),
                  UrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("")};
}

// The request's URL rule broken by `origin`, as the failure's text; none
// when it holds.
std::optional<std::string> RuleProblem(UrlRule rule, const Origin& origin, std::string_view what) {
    // Lower case first, so the rule sees one spelling of a host. Send and Redirect both ask here,
    // which holds each hop to the rule the request came with.
    std::string host = origin.host;
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (UrlRuleAllows(rule, origin.scheme, host)) return std::nullopt;
    return Framework::Utility::Text::Format("Refused {0} {1}://{2}: the URL rule allows only {3}.", what,
                                            origin.scheme, host, std::string(UrlRuleText(rule)));
}

bool IsWebScheme(std::string_view scheme) noexcept { return scheme == "http" || scheme == "https"; }

// What keeps a URL from being requested, or none.
std::optional<std::string> UrlProblem(const std::optional<Origin>& origin) {
    // The empty origin is caught first because the later tests read through it; callers likewise
    // use the origin only after this returned none.
    if (!origin) return "The URL is not valid.";
    if (!IsWebScheme(origin->scheme)) return "Only http and https URLs are supported.";
    if (origin->host.empty()) return "The URL is not valid.";
    return std::nullopt;
}

bool IsRedirectStatus(long status) noexcept {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request from Send to Finish. libcurl holds raw pointers into it (the error buffer, the body,
// the header list, the transfer itself), so it lives on the heap and must neither move nor die
// while its easy handle is in the multi handle.
struct Transfer {
    std::uint64_t id = 0;
    HttpRequest request;
    std::string url;
    Origin origin;
    CurlEasy easy;
    CurlSlist headerList;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpOutcome response = std::make_shared<HttpResponse>();
    Framework::Completion<HttpOutcome> completion;
    // Set by the stop callback, which may run before the worker sees the
    // transfer; the callback goes before the flag does.
    std::atomic<bool> cancelled{false};
    std::unique_ptr<std::stop_callback<std::function<void()>>> onCancel;
    // Of the time-out, what the attempts so far have not used.
    std::chrono::microseconds remaining{0};
    int redirects = 0;
    std::size_t cap = 0;
    std::string caFile;
    bool tooLarge = false;
    bool reserved = false;
    // The body file, opened at the first byte of a 200 or 206 answer.
    int fd = -1;
    bool sinkChosen = false;

    void CloseFile() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        sinkChosen = false;
    }
    ~Transfer() { CloseFile(); }
};

// Picks where the body goes once the status is known; false on a file error.
bool ChooseSink(Transfer& transfer) {
    transfer.sinkChosen = true;
    const HttpRequest& request = transfer.request;
    if (request.bodyFile.empty()) return true;
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const bool ranged = status == 206 && request.rangeStart > 0;
    // Other answers, such as a 404 page, or a 206 to a request without a range, are kept in memory
    // and leave the file untouched.
    if (status != 200 && !ranged) return true;
    // Where the answer's bytes begin, by its Content-Range; an answer from
    // any other offset than asked must not be laid over the part.
    std::optional<std::uint64_t> answered;
    if (ranged) {
        struct curl_header* header = nullptr;
        if (curl_easy_header(transfer.easy.get(), "Content-Range", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
            std::string_view value = header->value;
            while (value.starts_with(' ')) value.remove_prefix(1);
            if (value.starts_with("bytes ")) {
                value.remove_prefix(6);
                std::uint64_t first = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), first);
                if (ec == std::errc() && end != value.data() && end < value.data() + value.size() && *end == '-') answered = first;
            }
        }
    }
    const bool resumes = ranged && answered == request.rangeStart;
    transfer.fd = ::open(request.bodyFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (resumes ? 0 : O_TRUNC), 0644);
    if (transfer.fd < 0) return false;
    // A ranged answer from byte 0 is the whole file again; from anywhere
    // else it is of no use, and the emptied part starts the next try at 0.
    if (ranged && !resumes && answered != 0u) return false;
    // With rangeStart 500 and 700 bytes on disk, a resume cuts the file to 500 and writes on from
    // there; otherwise writing starts at 0. The seek is needed because ftruncate does not move the
    // write position.
    const auto offset = static_cast<off_t>(resumes ? request.rangeStart : 0);
    if (::ftruncate(transfer.fd, offset) != 0 || ::lseek(transfer.fd, offset, SEEK_SET) != offset) return false;
    transfer.response->bodyOffset = static_cast<std::uint64_t>(offset);
    return true;
}

// write may take only part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped. A result of 0 counts as a failure, which keeps it from spinning.
bool WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

// Filling a large body costs mostly page faults; large pages make far fewer.
void AdviseLargePages(std::vector<std::uint8_t>& body) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (body.capacity() < 2 * kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(body.data());
    // Only whole 2 MiB pages inside the buffer are advised, so the start is rounded up and the end
    // down: a buffer at 3 MiB with 5 MiB of capacity gets the range from 4 to 8 MiB. A refused
    // advice costs only speed, so its result is ignored.
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + body.capacity()) & ~(kLargePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Runs on the worker inside curl_multi_perform. Returning fewer bytes than given makes libcurl
// abort the transfer, so 0 is the way out both for a file error and for a body over the cap;
// tooLarge tells Done which it was.
std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::vector<std::uint8_t>& body = transfer.response->body;
    if (!transfer.sinkChosen && !ChooseSink(transfer)) return 0;
    if (transfer.fd >= 0) {
        HttpResponse& response = *transfer.response;
        const std::uint64_t held = response.bodyOffset + response.bodyBytes;
        // Compared by subtraction so that no sum can wrap: with a cap of 100, an offset of 90 and
        // 5 bytes written, held is 95 and a block of 6 is too much. A resume that starts beyond
        // the cap makes held larger from the beginning, hence the first test.
        if (held > transfer.cap || n > transfer.cap - held) {
            transfer.tooLarge = true;
            return 0;
        }
        if (!WriteAll(transfer.fd, data, n)) return 0;
        response.bodyBytes += n;
        return n;
    }
    if (n > transfer.cap - body.size()) {
        transfer.tooLarge = true;
        return 0;
    }
    // Once per attempt, before the first insert. The cap bounds the reservation whatever length
    // the server announces, and the advice has to come before the pages are first touched.
    if (!transfer.reserved) {
        transfer.reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            body.reserve(std::min(static_cast<std::size_t>(length), transfer.cap));
            AdviseLargePages(body);
        }
    }
    body.insert(body.end(), data, data + n);
    return n;
}

// Takes both by value, because the transfer they came from is already gone when Finish calls this.
void Complete(Framework::Completion<HttpOutcome> completion, HttpOutcome response) {
    try {
        completion.TrySetResult(std::move(response));
    } catch (const std::exception& e) {
        Framework::Log::Exception(e);
    } catch (...) {
        // Nothing to report: the worker must go on.
    }
}

HttpOutcome Failure(HttpFailure failure, std::string error) {
    auto response = std::make_shared<HttpResponse>();
    response->failure = failure;
    response->error = std::move(error);
    return response;
}

}  // namespace

// The mutex guards settings, incoming, cancels, nextId, stopping and the start of the worker. The
// multi handle belongs to the worker; other threads only call curl_multi_wakeup on it, which
// libcurl allows from any thread, until the destructor has joined the worker.
struct HttpClient::Impl {
    mutable std::mutex mutex;
    HttpSettings settings;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<std::uint64_t> cancels;
    std::uint64_t nextId = 0;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread worker;

    // Worker only.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active;

    Impl() {
        InitCurlOnce();
        multi = curl_multi_init();
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        // Left unset: at exit nobody waits for them any more.
        for (auto& [id, transfer] : active) curl_multi_remove_handle(multi, transfer->easy.get());
        // Destroying a transfer waits for its stop callback, which locks the mutex and wakes the
        // multi handle. So this runs without the lock and before curl_multi_cleanup.
        active.clear();
        incoming.clear();
        curl_multi_cleanup(multi);
    }

    void Queue(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(transfer));
            // Started with the first request, under the lock so that two senders cannot both start
            // a thread.
            if (!worker.joinable()) worker = std::thread([this] { Run(); });
        }
        // A wakeup sent while the worker is not polling is kept for its next poll, so a request
        // queued just before the worker sleeps is still picked up at once.
        curl_multi_wakeup(multi);
    }

    // Works by id, not by pointer, since the transfer may be finished and freed by the time the
    // worker reads the list.
    void Cancel(std::uint64_t id) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void Run() {
        std::vector<std::unique_ptr<Transfer>> started;
        std::vector<std::uint64_t> cancelled;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                // Swapping keeps the lock short. The work below has to run without it, because
                // Finish waits for stop callbacks that take the same lock.
                started.swap(incoming);
                cancelled.swap(cancels);
            }
            for (auto& transfer : started) Begin(std::move(transfer));
            started.clear();
            // New transfers were begun first, so a cancel that arrived along with its request
            // finds it in active. An id not found there is either finished or not queued yet; the
            // second case is caught by the cancelled flag in Begin.
            for (const std::uint64_t id : cancelled) {
                if (auto it = active.find(id); it != active.end()) {
                    Finish(*it->second, HttpFailure::Cancelled, "The request was cancelled.");
                }
            }
            cancelled.clear();
            int running = 0;
            curl_multi_perform(multi, &running);
            Collect();
            curl_multi_poll(multi, nullptr, 0, kIdleWaitMs, nullptr);
        }
    }

    void Begin(std::unique_ptr<Transfer> owned) {
        Transfer& transfer = *owned;
        // From here on active owns the transfer, so Finish can drop it on the early exits below.
        // The reference stays valid because the map stores a pointer to it.
        active.emplace(transfer.id, std::move(owned));
        if (transfer.cancelled.load()) {
            Finish(transfer, HttpFailure::Cancelled, "The request was cancelled.");
            return;
        }
        transfer.easy.reset(curl_easy_init());
        if (!transfer.easy || !Configure(transfer)) {
            Finish(transfer, HttpFailure::Refused, "The request could not be set up.");
            return;
        }
        curl_multi_add_handle(multi, transfer.easy.get());
    }

    // The options of one attempt; the URL, method, headers and time left
    // change with redirects.
    static bool Configure(Transfer& transfer) {
        CURL* easy = transfer.easy.get();
        const HttpRequest& request = transfer.request;
        bool ok = true;
        const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
        set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, so that each one is checked.
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_PROXY, "");
        set(CURLOPT_WRITEFUNCTION, &OnWrite);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
        set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        // A resumed body is held to the cap exactly by the write callback.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cap));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!transfer.caFile.empty()) {
            set(CURLOPT_CAINFO, transfer.caFile.c_str());
            // Only the given authorities.
            set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
        set(CURLOPT_URL, transfer.url.c_str());
        // After a redirect the handle may still carry a post or a custom method from the attempt
        // before; these two options turn it back into a plain GET.
        if (request.method == "GET") {
            set(CURLOPT_HTTPGET, 1L);
            set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
        } else {
            // libcurl does not copy the post fields: the bytes stay in transfer.request, which
            // outlives the attempt. A PUT with a body is set up as a post and then given its own
            // method name.
            const std::vector<std::uint8_t>* body = request.body ? &*request.body : nullptr;
            if (body != nullptr || request.method == "POST") {
                set(CURLOPT_POST, 1L);
                set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
                set(CURLOPT_POSTFIELDS, body && !body->empty() ? reinterpret_cast<const char*>(body->data()) : "");
            } else {
                set(CURLOPT_HTTPGET, 1L);
            }
            set(CURLOPT_CUSTOMREQUEST, request.method == "POST" ? nullptr : request.method.c_str());
        }
        transfer.headerList = HeaderList(request);
        set(CURLOPT_HTTPHEADER, transfer.headerList.get());
        // libcurl counts a stall in whole seconds, so 1500 ms is rounded up to 2 s. The attempt
        // ends when less than one byte per second arrived for that long.
        if (request.stallTimeout.count() > 0) {
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(request.stallTimeout);
            set(CURLOPT_LOW_SPEED_LIMIT, 1L);
            set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::int64_t>(seconds.count(), 1)));
        }
        // Only what earlier hops left over. It is rounded up and kept at 1 or more, since libcurl
        // takes 0 as no limit.
        if (request.timeout.count() > 0) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(transfer.remaining);
            set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(ms.count(), 1)));
        }
        return ok;
    }

    static CurlSlist HeaderList(const HttpRequest& request) {
        curl_slist* list = nullptr;
        const auto append = [&list](const std::string& line) {
            if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
        };
        for (const auto& [name, value] : request.headers) {
            // "Name;" is how libcurl sends a header with an empty value.
            append(value.empty() ? name + ";" : name + ": " + value);
        }
        if (request.rangeStart > 0) append("Range: bytes=" + std::to_string(request.rangeStart) + "-");
        // A bare "Content-Type:" removes the form type that libcurl would otherwise add to a post.
        if (request.body || request.method == "POST") {
            append(request.contentType.empty() ? "Content-Type:" : "Content-Type: " + request.contentType);
        }
        // A body goes at once, without waiting for an interim answer.
        append("Expect:");
        return CurlSlist(list);
    }

    void Collect() {
        int left = 0;
        // The result is read out before Done runs, because Done may remove the handle, and the
        // message does not outlive that.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer != nullptr) Done(*transfer, message->data.result);
        }
    }

    // Content-Length fields (or list members) that disagree, or one that is
    // not a number, leave the body's end unknown (RFC 9112 section 6.3).
    static bool ContentLengthIsInvalid(CURL* easy) {
        curl_header* header = nullptr;
        if (curl_easy_header(easy, "Content-Length", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return false;
        const std::size_t fields = header->amount;
        std::optional<std::string> length;
        // Members are compared as text: "10, 10" passes, while "10, 12" and "10, 010" count as
        // disagreeing. The trailing comma in "10," leaves an empty member, which is invalid too.
        for (std::size_t index = 0; index < fields; ++index) {
            if (curl_easy_header(easy, "Content-Length", index, CURLH_HEADER, -1, &header) != CURLHE_OK) return true;
            std::string_view rest(header->value);
            while (true) {
                const auto comma = rest.find(',');
                std::string_view member = rest.substr(0, comma);
                while (!member.empty() && (member.front() == ' ' || member.front() == '\t')) member.remove_prefix(1);
                while (!member.empty() && (member.back() == ' ' || member.back() == '\t')) member.remove_suffix(1);
                if (member.empty() || member.find_first_not_of("0123456789") != std::string_view::npos) return true;
                if (length && *length != member) return true;
                length = std::string(member);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
        return false;
    }

    void Done(Transfer& transfer, CURLcode code) {
        CURL* easy = transfer.easy.get();
        if (code == CURLE_OK && ContentLengthIsInvalid(easy)) {
            Finish(transfer, HttpFailure::Connection, "The response's Content-Length is invalid or given twice with different values.");
            return;
        }
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            char* location = nullptr;
            // Although libcurl does not follow redirects here, it resolves Location against the
            // request's URL and gives back an absolute one. A redirect status without a Location
            // falls through and is an ordinary answer.
            if (IsRedirectStatus(status) && curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
                location != nullptr) {
                Redirect(transfer, status, location);
                return;
            }
            transfer.response->status = static_cast<int>(status);
            transfer.response->url = transfer.url;
            // A 404 or 500 ends here as well: failure describes the exchange, and the caller
            // judges the status.
            Finish(transfer, HttpFailure::None, {});
            return;
        }
        // Tested before the general failure, since a refusal by the write callback reaches this
        // point as a mere write error; the second code comes from libcurl's own size limit.
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            Finish(transfer, HttpFailure::TooLarge,
                   Framework::Utility::Text::Format("The response is larger than the limit of {0} bytes.",
                                                    static_cast<std::uint64_t>(transfer.cap)));
            return;
        }
        // libcurl reports both limits with one code, so the time used tells them apart: with 60 s
        // remaining, an end after 25 s is a stall and one after 60 s is the whole time-out.
        if (code == CURLE_OPERATION_TIMEDOUT && transfer.request.stallTimeout.count() > 0) {
            curl_off_t used = 0;
            curl_easy_getinfo(transfer.easy.get(), CURLINFO_TOTAL_TIME_T, &used);
            const bool whole = transfer.request.timeout.count() > 0 && std::chrono::microseconds(used) >= transfer.remaining;
            if (!whole) {
                Finish(transfer, HttpFailure::Timeout,
                       Framework::Utility::Text::Format("No bytes arrived for {0} ms.",
                                                        static_cast<std::int64_t>(transfer.request.stallTimeout.count())));
                return;
            }
        }
        if (code == CURLE_OPERATION_TIMEDOUT && transfer.request.timeout.count() > 0) {
            TimedOut(transfer);
            return;
        }
        Finish(transfer, HttpFailure::Connection,
               transfer.errorBuffer[0] != '\0' ? std::string(transfer.errorBuffer) : curl_easy_strerror(code));
    }

    void TimedOut(Transfer& transfer) {
        Finish(transfer, HttpFailure::Timeout,
               Framework::Utility::Text::Format("The request timed out after {0} ms.",
                                                static_cast<std::int64_t>(transfer.request.timeout.count())));
    }

    void Redirect(Transfer& transfer, long status, const std::string& location) {
        // 50 redirects are followed; the 51st ends the request.
        if (transfer.redirects >= kMaxRedirects) {
            Finish(transfer, HttpFailure::Redirect,
                   Framework::Utility::Text::Format("Stopped after {0} redirects.", kMaxRedirects));
            return;
        }
        std::optional<Origin> next = OriginOf(location);
        if (UrlProblem(next)) {
            Finish(transfer, HttpFailure::Redirect, "Refused a redirect to a URL that is not http or https.");
            return;
        }
        if (transfer.origin.scheme == "https" && next->scheme == "http") {
            Finish(transfer, HttpFailure::Redirect, "Refused a redirect from https to http.");
            return;
        }
        if (auto problem = RuleProblem(transfer.request.urlRule, *next, "a redirect to")) {
            Finish(transfer, HttpFailure::Redirect, std::move(*problem));
            return;
        }
        if (transfer.request.timeout.count() > 0) {
            curl_off_t used = 0;
            curl_easy_getinfo(transfer.easy.get(), CURLINFO_TOTAL_TIME_T, &used);
            // The time-out spans the whole chain: of 30 s, a first hop of 12 s leaves 18 s for the
            // next attempt.
            transfer.remaining -= std::chrono::microseconds(used);
            if (transfer.remaining.count() <= 0) {
                TimedOut(transfer);
                return;
            }
        }
        HttpRequest& request = transfer.request;
        // A 303 turns a POST or PUT into a GET, 301 and 302 do so only for a POST, and 307 and 308
        // keep method and body. Dropping the body also makes HeaderList leave out its
        // Content-Type.
        const bool toGet = (status == 303 && request.method != "HEAD") ||
                           ((status == 301 || status == 302) && request.method == "POST");
        if (toGet) {
            request.method = "GET";
            request.body.reset();
        }
        // Credentials are for the origin they were given to.
        if (*next != transfer.origin) {
            std::erase_if(request.headers, [](const auto& header) {
                return EqualsIgnoreCase(header.first, "Authorization") ||
                       EqualsIgnoreCase(header.first, "Proxy-Authorization") ||
                       EqualsIgnoreCase(header.first, "Cookie");
            });
        }
        ++transfer.redirects;
        transfer.url = location;
        transfer.origin = std::move(*next);
        curl_multi_remove_handle(multi, transfer.easy.get());
        // A redirect's own body was collected in memory, because its status is neither 200 nor
        // 206. CloseFile also clears sinkChosen, so the next answer picks its destination afresh.
        transfer.response->body.clear();
        transfer.CloseFile();
        transfer.reserved = false;
        transfer.tooLarge = false;
        transfer.errorBuffer[0] = '\0';
        if (!Configure(transfer)) {
            Finish(transfer, HttpFailure::Refused, "The request could not be set up.");
            return;
        }
        curl_multi_add_handle(multi, transfer.easy.get());
    }

    // The way out for a transfer the worker has taken up. It destroys the transfer, so callers
    // must return without touching it again, and they must not hold the mutex, which a running
    // stop callback needs. The completion is set last, when the file is closed and the transfer
    // has left active.
    void Finish(Transfer& transfer, HttpFailure failure, std::string error) {
        if (transfer.easy) curl_multi_remove_handle(multi, transfer.easy.get());
        transfer.CloseFile();
        // Waits for a stop callback that runs at this moment on another thread.
        transfer.onCancel.reset();
        HttpOutcome response = std::move(transfer.response);
        response->failure = failure;
        response->error = std::move(error);
        // Only the body in memory is dropped. bodyOffset and bodyBytes stay, and so do the bytes
        // already in the file, from which a later request can resume.
        if (failure != HttpFailure::None) response->body.clear();
        Framework::Completion<HttpOutcome> completion = transfer.completion;
        active.erase(transfer.id);
        Complete(std::move(completion), std::move(response));
    }
};

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : mImpl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpSettings HttpClient::Settings() const {
    std::lock_guard lock(mImpl->mutex);
    return mImpl->settings;
}

// Affects requests sent afterwards: Send copies the size limit and the authority file into the
// transfer.
void HttpClient::SetSettings(HttpSettings settings) {
    std::lock_guard lock(mImpl->mutex);
    mImpl->settings = std::move(settings);
}

Framework::Completion<HttpOutcome> HttpClient::Send(HttpRequest request, std::stop_token cancel) {
    Framework::Completion<HttpOutcome> completion;
    // A refusal does not throw; the caller gets a completion that is already set.
    const auto refuse = [&](HttpFailure failure, std::string error) {
        Complete(completion, Failure(failure, std::move(error)));
        return completion;
    };
    if (!IsToken(request.method)) return refuse(HttpFailure::Refused, "The method is not valid.");
    std::optional<Origin> origin = OriginOf(request.url);
    if (auto problem = UrlProblem(origin)) return refuse(HttpFailure::Refused, std::move(*problem));
    if (auto problem = RuleProblem(request.urlRule, *origin, "the URL")) {
        return refuse(HttpFailure::Refused, std::move(*problem));
    }
    for (const auto& [name, value] : request.headers) {
        if (const HeaderProblem problem = CheckHeader(name, value); problem != HeaderProblem::None) {
            return refuse(HttpFailure::Refused, HeaderError(name, problem));
        }
    }
    if (request.timeout.count() < 0) return refuse(HttpFailure::Refused, "The time-out must not be negative.");
    if (cancel.stop_requested()) return refuse(HttpFailure::Cancelled, "The request was cancelled.");

    auto transfer = std::make_unique<Transfer>();
    {
        std::lock_guard lock(mImpl->mutex);
        transfer->id = ++mImpl->nextId;
        transfer->cap = request.maxBodyBytes > 0 ? request.maxBodyBytes : mImpl->settings.maxResponseBytes;
        transfer->caFile = mImpl->settings.caFile;
    }
    transfer->url = request.url;
    transfer->origin = std::move(*origin);
    transfer->remaining = request.timeout;
    transfer->request = std::move(request);
    transfer->completion = completion;
    if (cancel.stop_possible()) {
        // If a stop was requested since the check above, the callback runs right here, before the
        // transfer is queued. The worker may then discard the id as unknown, which is why the flag
        // is stored first.
        transfer->onCancel = std::make_unique<std::stop_callback<std::function<void()>>>(
            cancel, [impl = mImpl.get(), id = transfer->id, flag = &transfer->cancelled] {
                flag->store(true);
                impl->Cancel(id);
            });
    }
    // The worker may finish and free the transfer at once, so nothing here may use it after this
    // call; what is returned is the local completion.
    mImpl->Queue(std::move(transfer));
    return completion;
}

}  // namespace Http

/*
 * Runs a small HTTP server with blocking calls, one thread per accepted connection, and hands
 * WebSocket openings of "/chat" over to a single asynchronous chat thread. The constructor reads
 * the version, binds the port and starts the threads; Serve accepts, Handle loops over requests,
 * and Answer picks the body that Send writes in chunks. A chat opening leaves this path in
 * TakeChat: its socket moves into a ChatSession, which feeds received frames to the ChatService
 * and sends back what that returns. One mutex guards the connection list, the stopping flag and
 * the pacing clock. Stop must wake and join the threads in a fixed order, chat last.
 */
#include "DevServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <list>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Corvel::Dev {

namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Ends with a slash, so that what follows it in a path starts directly with the version segment.
// Its platform and channel segments match the clientPlatform and clientChannel values in Manifest;
// change them together.
constexpr std::string_view kContentPrefix = "/cdn/android/googleplay/";
constexpr std::size_t kChunk = 16 * 1024;

// A file name of the host folder: no separators, no dot names.
bool IsPlainName(std::string_view name) {
    // Both dot names consist of allowed characters, so the character test below would let them
    // through; "." would name the folder itself and ".." its parent.
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '.' || c == '_' || c == '-';
    });
}

// Opens in binary mode so that the bytes arrive unchanged. A file that cannot be opened throws:
// the constructor passes that on to its caller, while Handle turns it into a 500 answer.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Strips trailing whitespace alone. A version file holding "1.0.0" and a line break has to become
// "1.0.0", because Answer compares it exactly with a URL segment.
std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
    return text;
}

// One chat connection. All sessions live on the chat thread, which runs
// every handler, so none of them needs a lock.
class ChatSession : public std::enable_shared_from_this<ChatSession> {
public:
    using Registry = std::map<int, std::weak_ptr<ChatSession>>;

    // The socket and the opening request are taken over; the chat service and the registry are
    // held by reference and must outlive the session. The constructor starts nothing, since
    // shared_from_this works only once a shared_ptr owns the object.
    ChatSession(tcp::socket socket, http::request<http::empty_body> request, int id, std::int64_t roleId,
                ChatService& chat, Registry& registry)
        : mStream(std::move(socket)), mRequest(std::move(request)), mId(id), mRoleId(roleId), mChat(chat),
          mRegistry(registry) {}

    // Must run on the chat thread. Every pending operation's handler holds `self`, and that keeps
    // the session alive, as the registry has weak pointers only. If the handshake fails, the
    // session just goes away, without ever being registered or opened in the chat service.
    void Start() {
        mStream.read_message_max(ChatService::kMaxFrameBytes);
        mStream.binary(true);
        // Handle has already read the request from the socket, so the handshake is answered from
        // the stored copy instead of being read again.
        mStream.async_accept(mRequest, [self = shared_from_this()](boost::system::error_code error) {
            if (!error) self->Opened();
        });
    }

    // Beast allows one write at a time on a stream. A size of 1 after the push means that nothing
    // was in flight, so this call starts the writing; with three frames sent in a row, the second
    // and third just queue and WriteNext's handler takes them up in order.
    void Send(std::string frame) {
        if (mClosing) return;
        mOutbox.push_back(std::move(frame));
        if (mOutbox.size() == 1) WriteNext();
    }

    // Drops the TCP connection without a WebSocket close frame. Pending operations then complete
    // with an error, and a pending read leads through Received to Ended. Errors are ignored
    // because the peer may have gone first.
    void Abort() {
        boost::system::error_code ignored;
        mStream.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        mStream.next_layer().close(ignored);
    }

private:
    void Opened() {
        // Registration makes the session reachable for other sessions' pushes; mOpen records that
        // a Closed call is owed to the chat service.
        mRegistry[mId] = weak_from_this();
        mOpen = true;
        for (std::string& frame : mChat.Open(mId, mRoleId)) Send(std::move(frame));
        Read();
    }

    void Read() {
        mStream.async_read(mBuffer, [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            self->Received(error);
        });
    }

    void Received(boost::system::error_code error) {
        if (error) {
            // Beast closes a too-large message itself; anything else ends the connection.
            Ended();
            return;
        }
        const auto bytes = mBuffer.cdata();
        // The span points straight into mBuffer, so the buffer may be consumed only after Receive
        // returns. The outcome has its own strings and does not depend on it.
        const ChatService::Outcome outcome =
            mChat.Receive(mId, {static_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        // async_read appends to the buffer; left unconsumed, this message would stand in front of
        // the next one.
        mBuffer.consume(mBuffer.size());
        for (const std::string& frame : outcome.replies) Send(frame);
        for (const auto& [other, frame] : outcome.pushes) {
            // A target that has ended since is no longer in the registry, and its push is dropped.
            // Calling Send on another session needs no lock, because its handlers run on this same
            // thread.
            const auto it = mRegistry.find(other);
            if (it == mRegistry.end()) continue;
            if (auto session = it->second.lock()) session->Send(frame);
        }
        // No further Read is started, and mClosing makes Send drop new frames. Replies already
        // queued still go out first: for code 1007 with one reply, WriteNext's handler sends the
        // close once that reply is written.
        if (outcome.close != 0) {
            mCloseCode = outcome.close;
            mClosing = true;
            if (mOutbox.empty()) CloseNow();
            return;
        }
        Read();
    }

    void WriteNext() {
        // The buffer refers to the front string without copying it, so the string stays in the
        // queue until the write completes. A deque's push_back leaves references to its elements
        // valid, so Send may append meanwhile.
        mStream.async_write(asio::buffer(mOutbox.front()),
                            [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                                if (error) return;
                                self->mOutbox.pop_front();
                                if (!self->mOutbox.empty()) {
                                    self->WriteNext();
                                } else if (self->mClosing) {
                                    self->CloseNow();
                                }
                            });
    }

    void CloseNow() {
        mStream.async_close(websocket::close_reason(mCloseCode), [self = shared_from_this()](boost::system::error_code) {
            self->Ended();
        });
    }

    // Reached from a failed read and from a finished close. The mOpen flag lets the first call
    // through alone, so each Open in the chat service is matched by at most one Closed.
    void Ended() {
        if (!mOpen) return;
        mOpen = false;
        mRegistry.erase(mId);
        mChat.Closed(mId);
    }

    websocket::stream<tcp::socket> mStream;
    http::request<http::empty_body> mRequest;
    boost::beast::flat_buffer mBuffer;
    std::deque<std::string> mOutbox;
    const int mId;
    const std::int64_t mRoleId;
    ChatService& mChat;
    Registry& mRegistry;
    bool mOpen = false;
    bool mClosing = false;
    std::uint16_t mCloseCode = 0;
};

}  // namespace

// State shared by the server's threads. `options`, `version` and `port` are set before the accept
// thread starts and are only read afterwards, so they need no lock; `mutex` covers `stopping`,
// `connections` and `lineFree`.
struct DevServer::Impl {
    Options options;
    std::string version;
    // Serves both sides: the HTTP sockets use blocking calls and need nobody to run it, while the
    // chat sessions' handlers depend on the chat thread running it.
    asio::io_context context;
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
    std::thread acceptThread;

    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // The socket is shared with its thread so that Stop can shut it down while that thread is
    // blocked in a read or write.
    struct Connection {
        std::shared_ptr<tcp::socket> socket;
        std::thread thread;
    };
    std::list<Connection> connections;

    // The chat thread runs `context` for the chat sessions.
    std::thread chatThread;
    // Keeps `context.run()` from returning while there are no chat connections; Stop resets it to
    // let the chat thread finish.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> chatWork;
    // Touched on the chat thread only, which is why Stop posts its loop over it instead of running
    // it directly.
    ChatSession::Registry chatSessions;
    // Atomic because several connection threads may take an id at once. The increment comes before
    // the use, so the first id is 1.
    std::atomic<int> nextChatId{0};

    // True when the request was a chat opening (the socket is then taken or answered).
    bool TakeChat(const std::shared_ptr<tcp::socket>& socket, const http::request<http::empty_body>& request,
                  const std::string& path) {
        // Without a chat service the path falls through to Answer, which has no such target and
        // gives 404.
        if (path != "/chat" || !options.chat) return false;
        ChatService::Headers headers;
        for (const auto& field : request) headers.emplace_back(field.name_string(), field.value());
        boost::system::error_code error;
        if (!websocket::is_upgrade(request) || !options.chat->CheckOpening(headers)) {
            const bool upgrade = websocket::is_upgrade(request);
            Log(std::string("GET /chat -> ") + (upgrade ? "401 (opening refused)" : "400 (no WebSocket opening)"));
            http::response<http::string_body> refusal{upgrade ? http::status::unauthorized : http::status::bad_request,
                                                      request.version()};
            refusal.body() = upgrade ? "bad sign\n" : "WebSocket only\n";
            refusal.keep_alive(false);
            refusal.prepare_payload();
            http::write(*socket, refusal, error);
            socket->shutdown(tcp::socket::shutdown_both, error);
            return true;
        }
        // Stays 0 when the header's value does not begin with a number, as from_chars leaves its
        // output alone on failure.
        std::int64_t roleId = 0;
        const auto role = request["roleId"];
        std::from_chars(role.data(), role.data() + role.size(), roleId);
        Log("GET /chat -> 101 (chat connection)");
        // Moving leaves the list's socket closed, so Stop's shutdown of the listed connections no
        // longer reaches this one; chat connections are ended through Abort.
        auto session = std::make_shared<ChatSession>(std::move(*socket), request, ++nextChatId, roleId, *options.chat,
                                                     chatSessions);
        // Posted rather than called, so that the session is used on the chat thread from its first
        // step on.
        asio::post(context, [session] { session->Start(); });
        return true;
    }

    void Log(const std::string& line) {
        if (options.log) options.log(line);
    }

    std::string Manifest() const {
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        const nlohmann::json answer = {
            {"success", true},
            {"data",
             {{"bundleCdn", base + "/cdn"},
              {"bundleR", version},
              {"clientChannel", "googleplay"},
              {"clientPlatform", "android"},
              {"featureToggles", {{"VideoFallback", {{"enabled", true}}}}}}}};
        return answer.dump();
    }

    // The rate holds for all connections together: each chunk books the
    // next free slot of the line. False once stopping.
    std::chrono::steady_clock::time_point lineFree{};
    // At 65536 bytes per second a chunk of 16384 books 16384 * 1000000 / 65536 = 250000
    // microseconds, so the next chunk on any connection may start a quarter second later. Taking
    // the later of now and lineFree means idle time earns no burst. The lock is released during
    // the wait, and the result is false only when stopping.
    bool Pace(std::size_t bytes) {
        if (options.bytesPerSecond <= 0) return true;
        std::unique_lock lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        const auto start = std::max(now, lineFree);
        lineFree = start + std::chrono::microseconds(static_cast<std::int64_t>(bytes) * 1'000'000 / options.bytesPerSecond);
        return !stopped.wait_until(lock, start, [this] { return stopping; });
    }

    // Head and body written separately so that the body can be paced.
    bool Send(tcp::socket& socket, http::response<http::empty_body>& head, const std::string& body, bool paced) {
        boost::system::error_code error;
        // The head has an empty body type and cannot know the size, so the length is set before
        // the header is written.
        head.content_length(body.size());
        http::response_serializer<http::empty_body> serializer(head);
        http::write_header(socket, serializer, error);
        if (error) return false;
        // A body of 40000 bytes goes out as 16384, 16384 and 7232; an empty one skips the loop and
        // succeeds. False means the response was cut short, and Handle must then drop the
        // connection, since the client could not tell where the next response begins.
        for (std::size_t sent = 0; sent < body.size();) {
            const std::size_t n = std::min(kChunk, body.size() - sent);
            if (paced && !Pace(n)) return false;
            asio::write(socket, asio::buffer(body.data() + sent, n), error);
            if (error) return false;
            sent += n;
        }
        return true;
    }

    // The status and body of one request.
    std::pair<http::status, std::string> Answer(std::string_view target, bool& content) {
        // With version 1.0.0, "/cdn/android/googleplay/1.0.0/ui.bundle?x=1" loses its query,
        // `rest` is "1.0.0/ui.bundle", the slash is at 5 and the name is "ui.bundle". A further
        // slash in the name fails IsPlainName.
        const std::string_view path = target.substr(0, target.find('?'));
        content = false;
        if (path == "/manifest") return {http::status::ok, Manifest()};
        if (!path.starts_with(kContentPrefix)) return {http::status::not_found, "not found"};
        std::string_view rest = path.substr(kContentPrefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos || rest.substr(0, slash) != version) return {http::status::not_found, "not found"};
        const std::string_view name = rest.substr(slash + 1);
        if (!IsPlainName(name)) return {http::status::not_found, "not found"};
        const std::filesystem::path file = options.contentFolder / std::string(name);
        std::error_code ec;
        // The overload with an error code makes a missing file a plain 404 instead of an
        // exception.
        if (!std::filesystem::is_regular_file(file, ec)) return {http::status::not_found, "not found"};
        std::string body = ReadFile(file);
        if (!options.corruptPrefix.empty() && name.starts_with(options.corruptPrefix) && !body.empty()) {
            // XOR with a non-zero value always changes the byte, here index 5 of a 10-byte body.
            // The length stays the same, so only a check of the contents can notice.
            body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5a);
        }
        content = true;
        return {http::status::ok, std::move(body)};
    }

    void Handle(const std::shared_ptr<tcp::socket>& socket) {
        // Lives across requests, because a read may already pick up bytes of the next one. The
        // parser handles a single message and is made anew each time.
        boost::beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code error;
            http::request_parser<http::empty_body> parser;
            parser.header_limit(16 * 1024);
            http::read(*socket, buffer, parser, error);
            if (error) break;
            const auto& request = parser.get();
            const std::string target(request.target());
            // Returns without the shutdown below: the socket now belongs to a chat session, or
            // TakeChat has already answered and shut it down.
            if (TakeChat(socket, request, target.substr(0, target.find('?')))) return;
            bool content = false;
            std::pair<http::status, std::string> answer{http::status::method_not_allowed, "GET only"};
            try {
                if (request.method() == http::verb::get) answer = Answer(target, content);
            } catch (const std::exception& e) {
                // The exception's text, which can contain a path, goes to the log; the client gets
                // a fixed message.
                answer = {http::status::internal_server_error, "cannot read the file"};
                Log(std::string("error: ") + e.what());
            }
            Log(std::string(request.method_string()) + " " + target.substr(0, target.find('?')) + " -> " +
                std::to_string(static_cast<int>(answer.first)) + " (" + std::to_string(answer.second.size()) + " bytes)");
            http::response<http::empty_body> head{answer.first, request.version()};
            head.set(http::field::content_type, content ? "application/octet-stream" : "application/json");
            head.keep_alive(request.keep_alive());
            if (!Send(*socket, head, answer.second, content) || !request.keep_alive()) break;
        }
        boost::system::error_code ignored;
        socket->shutdown(tcp::socket::shutdown_both, ignored);
    }

    void Serve() {
        for (;;) {
            auto socket = std::make_shared<tcp::socket>(context);
            boost::system::error_code error;
            acceptor.accept(*socket, error);
            std::lock_guard lock(mutex);
            // Checked after each accept, since Stop unblocks accept by connecting to the port
            // itself.
            if (stopping) return;
            if (error) continue;
            // Finished connections are joined here, so the list stays short.
            for (auto it = connections.begin(); it != connections.end();) {
                if (!it->socket->is_open()) {
                    it->thread.join();
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
            // The thread closes its socket under the mutex because Stop and the loop above use the
            // same socket through the list.
            connections.push_back({socket, std::thread([this, socket] {
                                       Handle(socket);
                                       std::lock_guard done(mutex);
                                       boost::system::error_code ignored;
                                       socket->close(ignored);
                                   })});
        }
    }
};

DevServer::DevServer(Options options) : mImpl(std::make_unique<Impl>()) {
    mImpl->options = std::move(options);
    mImpl->version = Trimmed(ReadFile(mImpl->options.contentFolder / (mImpl->options.packageName + ".version")));
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), mImpl->options.port);
    mImpl->acceptor.open(endpoint.protocol());
    // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
    mImpl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    mImpl->acceptor.bind(endpoint);
    mImpl->acceptor.listen();
    // Asked from the socket, since a configured port of 0 leaves the choice to the system. It must
    // be known before the accept thread starts, as Manifest puts it into its URL.
    mImpl->port = mImpl->acceptor.local_endpoint().port();
    mImpl->acceptThread = std::thread([impl = mImpl.get()] { impl->Serve(); });
    if (mImpl->options.chat) {
        // The work guard has to exist before run, which would otherwise return at once for lack of
        // work. Sessions posted earlier simply wait in the queue.
        mImpl->chatWork.emplace(mImpl->context.get_executor());
        mImpl->chatThread = std::thread([impl = mImpl.get()] { impl->context.run(); });
    }
}

DevServer::~DevServer() { Stop(); }

std::uint16_t DevServer::Port() const noexcept { return mImpl->port; }
std::string DevServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(mImpl->port); }
std::string DevServer::ManifestUrl() const { return BaseUrl() + "/manifest"; }
const std::string& DevServer::ResourceVersion() const noexcept { return mImpl->version; }

void DevServer::Stop() {
    {
        std::lock_guard lock(mImpl->mutex);
        // Makes a repeated call harmless, such as the destructor's after an explicit Stop.
        if (mImpl->stopping) return;
        mImpl->stopping = true;
        for (auto& connection : mImpl->connections) {
            boost::system::error_code ignored;
            connection.socket->shutdown(tcp::socket::shutdown_both, ignored);
        }
    }
    mImpl->stopped.notify_all();
    {
        // Wakes the blocking accept with a connection of our own.
        boost::system::error_code ignored;
        tcp::socket wake(mImpl->context);
        wake.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), mImpl->port), ignored);
    }
    if (mImpl->acceptThread.joinable()) mImpl->acceptThread.join();
    boost::system::error_code ignored;
    mImpl->acceptor.close(ignored);
    std::list<Impl::Connection> connections;
    {
        std::lock_guard lock(mImpl->mutex);
        // The list is taken out under the lock but joined without it, because each connection
        // thread needs the mutex for its final close. The accept thread has ended by now, so
        // nothing is added any more.
        connections.swap(mImpl->connections);
    }
    for (auto& connection : connections) connection.thread.join();
    if (mImpl->chatThread.joinable()) {
        // Comes after the joins, so no connection thread can post another session behind it.
        // Closing a socket does not run handlers inline, so the registry does not change during
        // the loop; they run afterwards, and then run returns.
        asio::post(mImpl->context, [impl = mImpl.get()] {
            for (auto& [id, weak] : impl->chatSessions) {
                if (auto session = weak.lock()) session->Abort();
            }
            impl->chatWork.reset();
        });
        mImpl->chatThread.join();
    }
}

}  // namespace Corvel::Dev

/*
 * Runs blocking WebSocket sessions, one thread per client, behind a single accepting thread. A
 * session does the TLS handshake if certificates were given, reads the HTTP upgrade request itself
 * to learn the path, accepts it and hands the stream to Serve, where a failed read or write ends
 * the session by exception. Shutdown relies on order: the accepting thread is joined first, so no
 * session can be added while the existing ones are woken and joined.
 */
#include "support/net/WebSocketTestServer.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace Testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

// Serial with its lowest byte first, then the text: serial 3 with "texted" gives 03 00 00 00 and
// six letters, ten bytes in all.
std::vector<std::uint8_t> CodecBytes(std::uint32_t serial, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(serial >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// After a closing path, control still reaches the loop, whose first read then throws and ends the
// session; only "/abort" returns early.
template <class Stream>
void Serve(websocket::stream<Stream>& ws, const std::string& path) {
    if (path == "/close1000") {
        ws.close(websocket::close_reason(websocket::close_code::normal, "bye"));
    } else if (path == "/close1001") {
        ws.close(websocket::close_reason(websocket::close_code::going_away, "going away"));
    } else if (path == "/abort") {
        ::shutdown(beast::get_lowest_layer(ws).native_handle(), SHUT_RDWR);
        return;
    }
    if (path == "/text") {
        ws.text(true);
        // The std::string gives a five-byte buffer; the bare literal would also send its
        // terminating zero.
        ws.write(asio::buffer(std::string("hello")));
    } else if (path == "/textcodec") {
        ws.text(true);
        ws.write(asio::buffer(CodecBytes(3, "texted")));
    } else if (path == "/fragmented") {
        const auto bytes = CodecBytes(9, "fragmented");
        ws.binary(true);
        // The 14 bytes are split 3, 4 and 7, so the first cut falls inside the four-byte serial.
        // Only the last call sets the final flag.
        ws.write_some(false, asio::buffer(bytes.data(), 3));
        ws.write_some(false, asio::buffer(bytes.data() + 3, 4));
        ws.write_some(true, asio::buffer(bytes.data() + 7, bytes.size() - 7));
    } else if (path == "/empty") {
        ws.binary(true);
        ws.write(asio::const_buffer(nullptr, 0));
    }
    for (;;) {
        // A fresh buffer each round, since read appends and the echo would otherwise repeat
        // earlier messages.
        beast::flat_buffer buffer;
        ws.read(buffer);
        if (path == "/sink") continue;
        ws.text(ws.got_text());
        ws.write(buffer.data());
    }
}

}  // namespace

struct WebSocketTestServer::Impl {
    asio::io_context context;
    // Port 0 lets the system choose. The acceptor is already listening once Impl is built, so
    // Port() is valid and clients can queue before the accepting thread runs.
    tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    std::optional<asio::ssl::context> tls;
    std::thread acceptThread;
    std::mutex lock;
    std::vector<std::shared_ptr<tcp::socket>> sockets;
    std::vector<std::thread> sessions;
    std::vector<int> stopHandles;
    std::atomic<bool> stopping{false};

    void Run() {
        while (!stopping) {
            auto socket = std::make_shared<tcp::socket>(context);
            beast::error_code error;
            acceptor.accept(*socket, error);
            // The second check catches the connection made by Stop, which must not become a
            // session.
            if (error || stopping) return;
            std::lock_guard guard(lock);
            sockets.push_back(socket);
            // A descriptor of our own for stopping: the session's may be
            // closed (and its number reused) by then.
            stopHandles.push_back(::dup(socket->native_handle()));
            sessions.emplace_back([this, socket] { Session(socket); });
        }
    }

    void Session(std::shared_ptr<tcp::socket> socket) {
        try {
            if (tls) {
                websocket::stream<asio::ssl::stream<tcp::socket&>> ws(*socket, *tls);
                ws.next_layer().handshake(asio::ssl::stream_base::server);
                Accept(ws);
            } else {
                websocket::stream<tcp::socket&> ws(*socket);
                Accept(ws);
            }
        } catch (const std::exception&) {
            // The client left, or the test ended.
        }
    }

    template <class Stream>
    void Accept(websocket::stream<Stream>& ws) {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(ws.next_layer(), buffer, request);
        const std::string path(request.target());
        ws.read_message_max(64 * 1024 * 1024);
        ws.accept(request);
        Serve(ws, path);
    }

    void Stop() {
        stopping = true;
        {
            // Wakes the accepting thread, which then sees it is stopping.
            beast::error_code ignored;
            tcp::socket wake(context);
            wake.connect(acceptor.local_endpoint(), ignored);
            if (acceptThread.joinable()) acceptThread.join();
        }
        {
            std::lock_guard guard(lock);
            // Ends blocking reads and writes in the sessions. The descriptors are duplicates, but
            // shutdown acts on the connection they share.
            for (const int handle : stopHandles) ::shutdown(handle, SHUT_RDWR);
        }
        std::vector<std::thread> running;
        {
            std::lock_guard guard(lock);
            running.swap(sessions);
        }
        for (auto& session : running) session.join();
        for (const int handle : stopHandles) ::close(handle);
    }
};

WebSocketTestServer::WebSocketTestServer() : mImpl(std::make_unique<Impl>()) {
    mImpl->acceptThread = std::thread([this] { mImpl->Run(); });
}

WebSocketTestServer::WebSocketTestServer(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile)
    : mImpl(std::make_unique<Impl>()) {
    // Set before the thread starts, because sessions read `tls` without a lock. If a file fails to
    // load, the exception leaves with no thread running.
    mImpl->tls.emplace(asio::ssl::context::tls_server);
    mImpl->tls->use_certificate_chain_file(certificateFile.string());
    mImpl->tls->use_private_key_file(keyFile.string(), asio::ssl::context::pem);
    mImpl->acceptThread = std::thread([this] { mImpl->Run(); });
}

WebSocketTestServer::~WebSocketTestServer() { mImpl->Stop(); }

int WebSocketTestServer::Port() const noexcept { return mImpl->acceptor.local_endpoint().port(); }

// `host` only changes the text: the server still listens on IPv4 loopback, so a name must resolve
// there. `path` brings its own leading slash.
std::string WebSocketTestServer::Url(const std::string& path, const std::string& host) const {
    return std::string(mImpl->tls ? "wss://" : "ws://") + host + ":" + std::to_string(Port()) + path;
}

}  // namespace Testing

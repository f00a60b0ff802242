/*
 * Opens a ws or wss address and hands messages and the connection's end to handlers through the
 * caller's dispatcher. Create parses the address and picks a plain client, a TLS client or one
 * that only refuses. Connect starts a chain of completions on the I/O thread: resolve, TCP
 * connect, TLS handshake if secure, WebSocket handshake; after that Read keeps starting itself
 * again. Calls that touch the socket are posted to that thread, so its state needs no lock, while
 * the ready state is atomic and the handlers sit under a mutex. The chain's completions keep the
 * client alive; notifications hold it weakly.
 */
#include "platform/net/WebSocketClient.h"

#include "platform/net/IoContext.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <mutex>
#include <optional>

namespace Sockets {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

// Counts refused clients too, since the base class constructor and destructor do the counting.
std::atomic<int> gLiveClients{0};

struct ParsedUrl {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target = "/";
};

std::optional<ParsedUrl> ParseUrl(const std::string& url) {
    ParsedUrl parsed;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        parsed.secure = true;
        rest = url.substr(6);
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) parsed.target = rest.substr(slash);
    // User information before an "@" is refused rather than dropped or taken as part of the host.
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    std::string host = authority;
    std::string port = parsed.secure ? "443" : "80";
    // A bracketed IPv6 address has colons of its own, so the port is looked for only after the
    // closing bracket. The brackets are stripped because the resolver takes the bare address.
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Catches an authority such as ":80", which has no host, and "example.org:", whose empty port
    // would otherwise replace the default.
    if (host.empty() || port.empty()) return std::nullopt;
    parsed.host = host;
    parsed.port = port;
    return parsed;
}

// A limit of zero or less means no limit. It has to become none(), because a zero duration would
// be a deadline that is already due.
websocket::stream_base::duration LimitOf(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? websocket::stream_base::duration(limit) : websocket::stream_base::none();
}

// The transport under the WebSocket layer: its teardown, the wait for the
// peer's end of TCP after the close frames, is bounded by the closing
// limit. A teardown cut short counts as done, so the read reports the fault
// that made the close and not the cut.
template <class Next>
class BoundedTeardownStream {
public:
    using executor_type = typename Next::executor_type;
    using next_layer_type = Next;

    template <class... Args>
    explicit BoundedTeardownStream(std::chrono::milliseconds limit, Args&&... args)
        : mNext(std::forward<Args>(args)...), mLimit(limit) {}

    executor_type get_executor() noexcept { return mNext.get_executor(); }
    Next& next_layer() noexcept { return mNext; }
    const Next& next_layer() const noexcept { return mNext; }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return mNext.async_read_some(buffers, std::forward<Token>(token));
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return mNext.async_write_some(buffers, std::forward<Token>(token));
    }

    // Beast finds this overload by argument-dependent lookup when it ends the connection, so it
    // must stay a friend in this form for the limit to take effect.
    template <class Handler>
    friend void async_teardown(beast::role_type role, BoundedTeardownStream& stream, Handler&& handler) {
        stream.Teardown(role, std::forward<Handler>(handler));
    }
    // The blocking form passes straight through and applies no limit.
    friend void teardown(beast::role_type role, BoundedTeardownStream& stream, beast::error_code& error) {
        using websocket::teardown;
        teardown(role, stream.mNext, error);
    }

private:
    template <class Handler>
    void Teardown(beast::role_type role, Handler&& handler) {
        // Shared by the timer's and the teardown's completions. Cancelling a timer can't call back
        // a completion that is already queued, and that one arrives without an error; the flag
        // stops it from closing the socket or touching a stream that may be gone by then.
        auto done = std::make_shared<bool>(false);
        auto timer = std::make_shared<asio::steady_timer>(get_executor());
        if (mLimit.count() > 0) {
            timer->expires_after(mLimit);
            // The stream lives while the teardown runs: the read that
            // started it holds its client.
            timer->async_wait([this, done](beast::error_code error) {
                if (error || *done) return;
                beast::error_code ignored;
                // Closing the TCP socket makes the pending teardown complete with an error, which
                // the completion below swallows. The handler is therefore still called from one
                // place only.
                beast::get_lowest_layer(mNext).socket().close(ignored);
            });
        }
        using websocket::async_teardown;
        // The completion owns the timer, which keeps it alive until the teardown ends, even when
        // no limit was set and it was never armed.
        async_teardown(role, mNext, [done, timer, handler = std::forward<Handler>(handler)](beast::error_code) mutable {
            *done = true;
            timer->cancel();
            handler(beast::error_code{});
        });
    }

    Next mNext;
    const std::chrono::milliseconds mLimit;
};

template <class Stream>
class Client final : public WebSocketClient, public std::enable_shared_from_this<Client<Stream>> {
public:
    // Chooses at compile time between the two transports; code that needs a TLS layer sits behind
    // it, so the plain client compiles without one.
    static constexpr bool kSecure = !std::is_same_v<Stream, beast::tcp_stream>;
    using Socket = websocket::stream<BoundedTeardownStream<Stream>>;

    Client(std::string url, ParsedUrl parsed, WebSocketDispatcher dispatcher, WebSocketSettings settings,
           std::shared_ptr<asio::ssl::context> tls)
        : mUrl(std::move(url)),
          mParsed(std::move(parsed)),
          mDispatcher(std::move(dispatcher)),
          mSettings(std::move(settings)),
          mTls(std::move(tls)),
          mResolver(IoContext()),
          mOpeningTimer(IoContext()),
          mSocket(MakeSocket()) {
        mSocket->read_message_max(mSettings.maxMessageSize);
    }

    void SetHandlers(Handlers handlers) override {
        std::lock_guard lock(mHandlersLock);
        mHandlers = std::move(handlers);
    }
    void ClearHandlers() override { SetHandlers({}); }
    void SetBinaryType(std::string binaryType) override { mBinaryType = std::move(binaryType); }
    const std::string& BinaryType() const override { return mBinaryType; }
    const std::string& Url() const override { return mUrl; }
    WebSocketReadyState ReadyState() const override { return mState.load(); }

    void Connect(std::stop_token token) override {
        auto self = this->shared_from_this();
        // The callback holds the client weakly, because it is stored in the client and a strong
        // reference would keep the client alive through itself. If a stop was already requested,
        // the callback runs right here, so Abandon is posted ahead of Resolve and Resolve then
        // fails without looking anything up.
        mCancel.emplace(token, [weak = this->weak_from_this()] {
            if (auto client = weak.lock()) {
                asio::post(IoContext(), [client] { client->Abandon(); });
            }
        });
        asio::post(IoContext(), [self] { self->Resolve(); });
    }

    // What happens depends on the state when the posted call runs. While connecting, the attempt
    // is abandoned and ends in onError, not onClose. While open, the closing handshake starts.
    // When closing or closed, the call is ignored, so a second Close changes neither the code nor
    // the reason of the first.
    void Close(std::uint16_t code, std::string reason) override {
        asio::post(IoContext(), [self = this->shared_from_this(), code, reason = std::move(reason)] {
            if (self->mState.load() == WebSocketReadyState::Connecting) {
                self->Abandon();
                return;
            }
            if (self->mState.load() != WebSocketReadyState::Open) return;
            self->mState.store(WebSocketReadyState::Closing);
            // Set before the close starts, so that a read ending from now on leaves the report to
            // CloseDone.
            self->mSentCode = code;
            self->mSocket->async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                                       [self](beast::error_code error) { self->CloseDone(error); });
        });
    }

    void Send(std::span<const std::uint8_t> data, std::function<void(const std::string&)> written) override {
        // The bytes are copied before the call returns, so the caller's span need not outlive it.
        // The written callback is called on the I/O thread and doesn't go through the dispatcher.
        auto bytes = std::make_shared<Outgoing>(Outgoing{{data.begin(), data.end()}, std::move(written)});
        asio::post(IoContext(), [self = this->shared_from_this(), bytes] {
            if (self->mState.load() != WebSocketReadyState::Open) return Written(*bytes, "The connection is not open.");
            self->mOutgoing.push_back(bytes);
            // The message being written stays at the front of the queue until it completes. A size
            // of 1 after the push thus means that nothing is in flight; with 2 or more, the
            // running write's completion picks this one up. Beast allows only one write at a time.
            if (self->mOutgoing.size() == 1) self->WriteNext();
        });
    }

private:
    // Runs in the constructor's initialiser list and reads the settings and the TLS context, so
    // both must be declared before the socket. The first argument becomes the teardown limit; the
    // rest go to the transport below it.
    std::unique_ptr<Socket> MakeSocket() {
        if constexpr (kSecure) {
            return std::make_unique<Socket>(mSettings.closingTimeout, IoContext(), *mTls);
        } else {
            return std::make_unique<Socket>(mSettings.closingTimeout, IoContext());
        }
    }

    void Resolve() {
        if (mAbandoned) return Fail(asio::error::operation_aborted);
        if (mSettings.openingTimeout.count() > 0) {
            mOpeningTimer.expires_after(mSettings.openingTimeout);
            // One timer covers the whole opening, from resolving to the WebSocket handshake. The
            // state is tested as well as the error, since a wait that expired just before it was
            // cancelled still completes without an error.
            mOpeningTimer.async_wait([weak = this->weak_from_this()](beast::error_code error) {
                auto self = weak.lock();
                if (error || !self || self->mState.load() != WebSocketReadyState::Connecting) return;
                self->mOpeningTimedOut = true;
                self->Abandon();
            });
        }
        mResolver.async_resolve(mParsed.host, mParsed.port,
                                [self = this->shared_from_this()](beast::error_code error, tcp::resolver::results_type results) {
                                    // Abandoning can come after a step has succeeded but before
                                    // its completion runs. Testing the flag here and after each
                                    // later step turns that success into an aborted opening
                                    // instead of starting the next step.
                                    if (error || self->mAbandoned) return self->Fail(error ? error : asio::error::operation_aborted);
                                    beast::get_lowest_layer(*self->mSocket)
                                        .async_connect(results, [self](beast::error_code error, const tcp::endpoint&) {
                                            if (error || self->mAbandoned)
                                                return self->Fail(error ? error : asio::error::operation_aborted);
                                            self->SecureHandshake();
                                        });
                                });
    }

    void SecureHandshake() {
        if constexpr (kSecure) {
            // The first layer down is the teardown wrapper, the second the TLS stream.
            auto& tls = mSocket->next_layer().next_layer();
            // The name is sent for SNI and checked against the certificate.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), mParsed.host.c_str())) {
                return Fail(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            }
            tls.set_verify_mode(asio::ssl::verify_peer);
            tls.set_verify_callback(asio::ssl::host_name_verification(mParsed.host));
            tls.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code error) {
                if (error || self->mAbandoned) return self->Fail(error ? error : asio::error::operation_aborted);
                self->Handshake();
            });
        } else {
            Handshake();
        }
    }

    void Handshake() {
        // The port is named even when it is the default, so the Host header reads
        // "example.org:443" for a plain wss address.
        const std::string host = mParsed.host + ":" + mParsed.port;
        if (!mSettings.requestHeaders.empty()) {
            mSocket->set_option(websocket::stream_base::decorator([headers = mSettings.requestHeaders](websocket::request_type& request) {
                // insert adds a field and leaves one of the same name in place, so a header listed
                // twice is sent twice.
                for (const auto& [name, value] : headers) request.insert(name, value);
            }));
        }
        mSocket->async_handshake(mResponse, host, mParsed.target, [self = this->shared_from_this()](beast::error_code error) {
            if (error || self->mAbandoned) return self->Fail(error ? error : asio::error::operation_aborted);
            // No extension was offered, so an answer naming one fails the
            // connection.
            if (self->mResponse.count(beast::http::field::sec_websocket_extensions) != 0) {
                return self->Fail("The server accepted an extension that was not offered.");
            }
            self->mOpeningTimer.cancel();
            // Set only now because the opening has its own timer. Beast applies the first value to
            // the closing handshake, the second to silence on the connection; with pings on, it
            // probes a quiet peer before giving up.
            self->mSocket->set_option(websocket::stream_base::timeout{
                LimitOf(self->mSettings.closingTimeout), LimitOf(self->mSettings.idleTimeout), self->mSettings.keepAlivePings});
            self->mSocket->binary(true);
            // The state changes before onOpen is dispatched, so a Send made from that handler
            // finds the connection open.
            self->mState.store(WebSocketReadyState::Open);
            self->Notify([](Handlers& h) {
                if (h.onOpen) h.onOpen();
            });
            self->Read();
        });
    }

    // Takes one message and starts the next read from its own completion, so there is one read at
    // a time. It doesn't wait for handlers: if they are slow, messages pile up in the dispatcher.
    void Read() {
        mSocket->async_read(mBuffer, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                // The close we started reports the end.
                if (self->mSentCode) {
                    self->mReadEnd = error;
                    return;
                }
                return self->Ended(error);
            }
            const auto data = self->mBuffer.data();
            // The message is copied out before the buffer is emptied, because the next read writes
            // into the same storage. A flat buffer is contiguous, so a single range covers it.
            std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data.data()),
                                            static_cast<const std::uint8_t*>(data.data()) + data.size());
            self->mBuffer.consume(self->mBuffer.size());
            const bool binary = self->mSocket->got_binary();
            self->Notify([binary, bytes = std::move(bytes)](Handlers& h) mutable {
                if (h.onMessage) h.onMessage(binary, std::move(bytes));
            });
            self->Read();
        });
    }

    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::function<void(const std::string&)> written;
    };

    static void Written(const Outgoing& outgoing, const std::string& error) {
        if (outgoing.written) outgoing.written(error);
    }

    // Sends the front of the queue and calls itself until the queue is empty. The bytes stay where
    // they are during the write, since the queue holds pointers and a push doesn't move what they
    // point to.
    void WriteNext() {
        mSocket->binary(true);
        mSocket->async_write(asio::buffer(mOutgoing.front()->bytes), [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            const auto done = std::move(self->mOutgoing.front());
            self->mOutgoing.pop_front();
            if (error) {
                // The read side reports the end; nothing more goes out.
                Written(*done, error.message());
                // Messages still waiting are told of the same error, so their callbacks aren't
                // lost when the queue is cleared.
                for (const auto& left : self->mOutgoing) Written(*left, error.message());
                self->mOutgoing.clear();
                return;
            }
            Written(*done, {});
            if (!self->mOutgoing.empty()) self->WriteNext();
        });
    }

    // The connection ended after it opened.
    void Ended(beast::error_code error) {
        std::uint16_t code = 1006;
        std::string reason = error.message();
        if (error == websocket::error::closed) {
            code = mSocket->reason().code;
            reason = std::string(mSocket->reason().reason.c_str());
            if (code == 0) code = 1005;
        } else if (error == websocket::error::message_too_big) {
            code = 1009;
            reason = "Message too big";
        } else if (error == websocket::error::bad_frame_payload) {
            code = 1007;
        } else if (error == websocket::condition::protocol_violation) {
            code = 1002;
        }
        Report(code, std::move(reason));
    }

    // The closing handshake we started ended.
    void CloseDone(beast::error_code error) {
        // The peer's own close crossed ours: its code is the end.
        if (error && mReadEnd == websocket::error::closed) return Ended(mReadEnd);
        std::string reason;
        if (!error) {
            reason = std::string(mSocket->reason().reason.c_str());
        } else if (error == beast::error::timeout) {
            reason = "The closing handshake timed out.";
        } else {
            reason = error.message();
        }
        // In the other cases the code is the one given to Close, even if the handshake failed or
        // timed out; only the reason tells them apart.
        Report(*mSentCode, std::move(reason));
    }

    void Report(std::uint16_t code, std::string reason) {
        // The exchange lets only the first caller through, so the read's end and the close's end
        // can't both report.
        if (mState.exchange(WebSocketReadyState::Closed) == WebSocketReadyState::Closed) return;
        // A write in flight still uses its bytes; its completion drops the rest.
        beast::error_code ignored;
        beast::get_lowest_layer(*mSocket).socket().close(ignored);
        Notify([code, reason](Handlers& h) {
            if (h.onClose) h.onClose(code, reason);
        });
    }

    // The connect or a handshake failed.
    void Fail(beast::error_code error) {
        // A timeout works by abandoning the attempt, so the error here would only say that
        // something was cancelled. The flag restores the real cause.
        Fail(mOpeningTimedOut ? std::string("The opening handshake timed out.") : error.message());
    }
    void Fail(std::string message) {
        if (mState.exchange(WebSocketReadyState::Closed) == WebSocketReadyState::Closed) return;
        mOpeningTimer.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(*mSocket).socket().close(ignored);
        Notify([message = std::move(message)](Handlers& h) {
            if (h.onError) h.onError(message);
        });
    }

    // Reports nothing itself. Cancelling the resolver and closing the socket make the pending step
    // complete, and that completion calls Fail. If no step is pending yet, Resolve sees the flag.
    void Abandon() {
        if (mState.load() != WebSocketReadyState::Connecting) return;
        mAbandoned = true;
        mResolver.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(*mSocket).socket().close(ignored);
    }

    // Handlers are looked up when the dispatcher runs the call, not when it is queued, so clearing
    // them also silences notifications still waiting. They are copied under the lock and called
    // outside it, which lets a handler replace the handlers without deadlock. If the client is
    // gone by then, the notification is dropped.
    template <class F>
    void Notify(F notification) {
        mDispatcher([weak = this->weak_from_this(), notification = std::move(notification)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            Handlers handlers;
            {
                std::lock_guard lock(self->mHandlersLock);
                handlers = self->mHandlers;
            }
            notification(handlers);
        });
    }

    const std::string mUrl;
    const ParsedUrl mParsed;
    WebSocketDispatcher mDispatcher;
    const WebSocketSettings mSettings;
    std::shared_ptr<asio::ssl::context> mTls;
    tcp::resolver mResolver;
    asio::steady_timer mOpeningTimer;
    bool mOpeningTimedOut = false;  // I/O thread
    std::unique_ptr<Socket> mSocket;
    websocket::response_type mResponse;
    // Set once our close frame is queued; the read's end waits for it.
    std::optional<std::uint16_t> mSentCode;
    // How the read ended after our close was started; CloseDone needs it to tell a crossed close
    // from a failed one.
    beast::error_code mReadEnd;
    beast::flat_buffer mBuffer;
    std::deque<std::shared_ptr<Outgoing>> mOutgoing;
    std::optional<std::stop_callback<std::function<void()>>> mCancel;
    std::atomic<WebSocketReadyState> mState{WebSocketReadyState::Connecting};
    bool mAbandoned = false;  // I/O thread
    std::string mBinaryType = "blob";
    std::mutex mHandlersLock;
    Handlers mHandlers;
};

// Fails at once with `message`, through the dispatcher.
class RefusedClient final : public WebSocketClient, public std::enable_shared_from_this<RefusedClient> {
public:
    RefusedClient(std::string url, WebSocketDispatcher dispatcher, std::string message)
        : mUrl(std::move(url)), mDispatcher(std::move(dispatcher)), mMessage(std::move(message)) {}
    void SetHandlers(Handlers handlers) override {
        std::lock_guard lock(mLock);
        mHandlers = std::move(handlers);
    }
    void ClearHandlers() override { SetHandlers({}); }
    void SetBinaryType(std::string binaryType) override { mBinaryType = std::move(binaryType); }
    const std::string& BinaryType() const override { return mBinaryType; }
    // The error goes through the dispatcher, as with a real client, so handlers set before the
    // dispatcher runs it still receive it.
    void Connect(std::stop_token) override {
        mDispatcher([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            std::function<void(const std::string&)> onError;
            {
                std::lock_guard lock(self->mLock);
                onError = self->mHandlers.onError;
            }
            if (onError) onError(self->mMessage);
        });
    }
    void Close(std::uint16_t, std::string) override {}
    // Calls back directly, before Send returns, unlike the connecting client, which posts first.
    void Send(std::span<const std::uint8_t>, std::function<void(const std::string&)> written) override {
        if (written) written(mMessage);
    }
    WebSocketReadyState ReadyState() const override { return WebSocketReadyState::Closed; }
    const std::string& Url() const override { return mUrl; }

private:
    std::string mUrl;
    WebSocketDispatcher mDispatcher;
    std::string mMessage;
    std::string mBinaryType = "blob";
    std::mutex mLock;
    Handlers mHandlers;
};

}  // namespace

WebSocketClient::WebSocketClient() { ++gLiveClients; }
WebSocketClient::~WebSocketClient() { --gLiveClients; }
int WebSocketClient::LiveCount() noexcept { return gLiveClients.load(); }

// Doesn't throw for a bad address or unusable certificates: the caller gets a client whose Connect
// reports the message through onError. Nothing touches the network until Connect.
std::shared_ptr<WebSocketClient> WebSocketClient::Create(std::string url, WebSocketDispatcher dispatcher,
                                                         WebSocketSettings settings) {
    auto parsed = ParseUrl(url);
    if (!parsed) return std::make_shared<RefusedClient>(std::move(url), std::move(dispatcher), "Only ws and wss addresses are supported.");
    if (!parsed->secure) {
        return std::make_shared<Client<beast::tcp_stream>>(std::move(url), std::move(*parsed), std::move(dispatcher),
                                                           std::move(settings), nullptr);
    }
    auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    beast::error_code error;
    // Without a CA file the system's default certificates are used. A given file is loaded in
    // their place, not added to them.
    if (settings.caFile.empty()) {
        tls->set_default_verify_paths(error);
    } else {
        tls->load_verify_file(settings.caFile, error);
    }
    if (error) return std::make_shared<RefusedClient>(std::move(url), std::move(dispatcher), error.message());
    return std::make_shared<Client<beast::ssl_stream<beast::tcp_stream>>>(std::move(url), std::move(*parsed), std::move(dispatcher),
                                                                           std::move(settings), std::move(tls));
}

}  // namespace Sockets

/*
 * Runs a chat connection whose events are raised on the thread that calls DispatchMessageQueue.
 * The platform client hands its notifications to a locked queue, and dispatching runs them in
 * order, which moves the state and calls the handlers. The URL is judged once in the constructor;
 * a refused one leaves no client, and Connect then queues the refusal as an error. Every ending
 * passes through Ended, which acts once and completes the pending Connect and Close calls.
 */
#include "chat/net/ChatWebSocket.h"

#include "chat/common/log/LogUtil.h"
#include "platform/net/WebSocketClient.h"

#include <boost/asio/ip/address.hpp>

#include <exception>
#include <stdexcept>

namespace Lumenbay::Chat::Net {

using Common::Log::LogUtil;

// Held by shared_ptr and captured by the client's callbacks, so a late notification still finds a
// live queue and lock after the socket is gone.
struct ChatWebSocket::Shared {
    mutable std::mutex lock;
    std::deque<std::function<void()>> queue;

    void Push(std::function<void()> notification) {
        std::lock_guard guard(lock);
        queue.push_back(std::move(notification));
    }
};

namespace {

void LogHandlerFailure(const std::exception& e) { LogUtil::Error(std::string("Websocket handler failed: ") + e.what()); }

std::string HostOf(const std::string& url, std::size_t schemeLength) {
    const std::string rest = url.substr(schemeLength);
    // Without a path, query or fragment the search gives npos, and substr then takes the whole
    // rest.
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // In "localhost@other" the host is "other". An empty result makes the loopback test fail.
    if (authority.find('@') != std::string::npos) return {};
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        // With the closing bracket at index 4, substr(1, 3) takes the three characters between the
        // brackets.
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    // Drops the port: "localhost:8080" becomes "localhost".
    return authority.substr(0, authority.find(':'));
}

}  // namespace

bool ChatWebSocket::IsLoopbackUrl(const std::string& url) {
    // rfind from position 0 is a starts-with test, and it is case-sensitive.
    if (url.rfind("ws://", 0) != 0) return false;
    const std::string host = HostOf(url, 5);
    if (host == "localhost") return true;
    boost::system::error_code error;
    // Only address literals parse and no name is looked up, so another host name or an empty host
    // ends in error and gives false.
    const auto address = boost::asio::ip::make_address(host, error);
    return !error && address.is_loopback();
}

ChatWebSocket::ChatWebSocket(std::string url, std::vector<std::pair<std::string, std::string>> headers, Options options)
    : mShared(std::make_shared<Shared>()) {
    if (url.rfind("wss://", 0) != 0 && !IsLoopbackUrl(url)) {
        // Plain text would carry the signed handshake and every message in
        // the clear.
        mRefusal = "Only wss addresses, or ws to this machine, are allowed.";
        return;
    }
    Sockets::WebSocketSettings settings;
    settings.caFile = std::move(options.caFile);
    settings.maxMessageSize = options.maxMessageSize;
    settings.requestHeaders = std::move(headers);
    settings.openingTimeout = options.openingTimeout;
    settings.idleTimeout = options.idleTimeout;
    settings.keepAlivePings = true;
    mClient = Sockets::WebSocketClient::Create(
        std::move(url), [shared = mShared](std::function<void()> notification) { shared->Push(std::move(notification)); },
        std::move(settings));
    // The notifications run only inside DispatchMessageQueue, so `this` is
    // alive whenever they do.
    Sockets::WebSocketClient::Handlers handlers;
    handlers.onOpen = [this] {
        // An opening that arrives after the end must not turn Closed back into Open.
        if (mEnded) return;
        mState = WebSocketState::Open;
        mOnOpen.InvokeEach(LogHandlerFailure);
    };
    handlers.onMessage = [this](bool, std::vector<std::uint8_t> data) {
        // Text frames are read as bytes too.
        mOnMessage.InvokeEach(LogHandlerFailure, data);
    };
    handlers.onError = [this](const std::string& message) { Ended(message, WebSocketCloseCode::Abnormal); };
    handlers.onClose = [this](std::uint16_t code, const std::string&) {
        // A code without an enumerator keeps its number through the cast.
        Ended(std::nullopt, static_cast<WebSocketCloseCode>(code));
    };
    mClient->SetHandlers(std::move(handlers));
}

ChatWebSocket::~ChatWebSocket() {
    if (mClient) {
        // Handlers go first, so that closing raises nothing on an object being destroyed.
        mClient->ClearHandlers();
        mClient->Close();
    }
    {
        std::lock_guard guard(mShared->lock);
        // Queued entries may capture this, so they are dropped under the lock that Push also
        // takes.
        mShared->queue.clear();
    }
    // Whoever awaits these must not wait for ever.
    try {
        mConnected.TrySetResult();
        for (auto& closing : mClosing) closing.TrySetResult();
    } catch (const std::exception& e) {
        LogHandlerFailure(e);
    }
}

WebSocketState ChatWebSocket::State() const { return mState; }

Framework::Completion<> ChatWebSocket::Connect() {
    // A repeated call gets the same completion and opens nothing new.
    if (mConnectStarted) return mConnected;
    mConnectStarted = true;
    if (!mClient) {
        // Queued, not raised here, so the caller sees the refusal in a later dispatch like any
        // failed opening.
        mShared->Push([this] { Ended(mRefusal, WebSocketCloseCode::Abnormal); });
    } else {
        mClient->Connect(mStop.get_token());
    }
    return mConnected;
}

Framework::Completion<> ChatWebSocket::Send(std::vector<std::uint8_t> data) {
    Framework::Completion<> sent;
    if (mState != WebSocketState::Open || !mClient) {
        sent.SetException(std::make_exception_ptr(std::runtime_error("The connection is not open.")));
        return sent;
    }
    // Captures the queue and the completion but not this. An empty error text means the send
    // succeeded, and the outcome waits in the queue like other events.
    mClient->Send(data, [shared = mShared, sent](const std::string& error) {
        shared->Push([sent, error]() mutable {
            if (error.empty()) sent.TrySetResult();
            else sent.TrySetException(std::make_exception_ptr(std::runtime_error(error)));
        });
    });
    return sent;
}

Framework::Completion<> ChatWebSocket::Close() {
    Framework::Completion<> closed;
    const bool connecting = mState == WebSocketState::Connecting && mConnectStarted;
    // Completes at once when there is nothing to wait for: already ended, refused, not yet
    // started, or already Closing.
    if (mEnded || !mClient || (mState != WebSocketState::Open && !connecting)) {
        closed.SetResult();
        return closed;
    }
    // A connection still opening is abandoned, which ends it like a failed
    // opening.
    if (mState == WebSocketState::Open) mState = WebSocketState::Closing;
    mClosing.push_back(closed);
    mClient->Close();
    return closed;
}

void ChatWebSocket::DispatchMessageQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(mShared->lock);
        // Swapping keeps the lock short and lets a notification push without deadlock. With three
        // queued, if the first pushes another, three run now and one waits for the next call.
        batch.swap(mShared->queue);
    }
    for (auto& notification : batch) {
        try {
            notification();
        } catch (const std::exception& e) {
            LogHandlerFailure(e);
        }
    }
}

std::size_t ChatWebSocket::QueuedCount() const {
    std::lock_guard guard(mShared->lock);
    return mShared->queue.size();
}

void ChatWebSocket::QueueMessage(std::vector<std::uint8_t> data) {
    mShared->Push([this, data = std::move(data)] { mOnMessage.InvokeEach(LogHandlerFailure, data); });
}

void ChatWebSocket::Ended(std::optional<std::string> error, WebSocketCloseCode code) {
    // An error followed by a close reaches this twice; only the first counts.
    if (mEnded) return;
    mEnded = true;
    // Set before the handlers run, so they already see Closed and a Close from within them
    // completes at once.
    mState = WebSocketState::Closed;
    if (error) mOnError.InvokeEach(LogHandlerFailure, *error);
    mOnClose.InvokeEach(LogHandlerFailure, code);
    // Moved out first, so code resumed by a completion cannot alter the list being walked.
    auto closing = std::move(mClosing);
    mClosing.clear();
    for (auto& done : closing) done.TrySetResult();
    mConnected.TrySetResult();
}

}  // namespace Lumenbay::Chat::Net

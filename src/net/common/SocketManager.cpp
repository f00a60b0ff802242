/*
 * Creates connections, sends through them and collects what they report. Outgoing messages pass
 * through _sendQueue to SendLoop on the sender thread; results come back on any thread through
 * Shared::PushMessage and wait until TryPopMessage takes them. The map and the result queue sit in
 * Shared, which connections reach through a weak pointer, so a report can arrive after the manager
 * is gone.
 */
#include "net/common/SocketManager.h"

#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/IPackage.h"
#include "net/tcp/TcpConnection.h"

#include <pthread.h>

namespace Framework::Net {

namespace {

void ReleasePackageOf(const AsyncResult& result) {
    if (result.MessageType() != SocketMessageType::Message) return;
    // Two checks: the cast gives null when the result holds no IPackage*, and the pointer it holds
    // is itself null when the package was rejected.
    if (const auto* package = std::any_cast<IPackage*>(&result.Result()); package && *package) {
        ReferencePool::Release(*package);
    }
}

}  // namespace

SocketManager::Shared::~Shared() {
    while (auto result = messages.TryDequeue()) ReleasePackageOf(*result);
}

SocketManager::SocketManager(SenderThread sender) : mShared(std::make_shared<Shared>()) {
    if (sender == SenderThread::None) return;
    mSender = std::thread([this] {
        pthread_setname_np(pthread_self(), "corvel-sender");
        SendLoop();
    });
}

SocketManager::~SocketManager() {
    _sendQueue.CompleteAdding();
    // Not joinable when the manager was made without a sender or CloseAll has already joined it.
    if (mSender.joinable()) mSender.join();
}

void SocketManager::SetWebSocketType(WebSocketConnectionType webSocketType) {
    _mWebSocketType = std::move(webSocketType);
}

void SocketManager::AsyncConnect(std::shared_ptr<ConnectOptionBase> option, ChannelType protocolType,
                                 std::int64_t session, std::stop_source cancellationTokenSource) {
    if (protocolType == ChannelType::WebSocket && !_mWebSocketType)
        throw InvalidOperationException("WebSocket connection type is not set.");
    // The first id is 1, which leaves 0 to mean no connection.
    const std::int64_t connectionId = ++_connectionIdSeq;
    // A strong pointer would close a cycle, since Shared owns the connections and they are given
    // this handler, and neither side would be freed.
    ConnectionResultHandler handler = [weak = std::weak_ptr<Shared>(mShared)](IConnection&, const AsyncResult& result) {
        if (auto shared = weak.lock()) {
            shared->PushMessage(result);
        } else {
            ReleasePackageOf(result);
        }
    };
    std::shared_ptr<IConnection> connection;
    if (protocolType == ChannelType::WebSocket) {
        connection = _mWebSocketType(connectionId, std::move(handler));
    } else if (protocolType == ChannelType::Tcp) {
        connection = std::make_shared<TcpConnection>(connectionId, std::move(handler));
    }
    // For any other channel type, or when the factory returns nothing, no result is ever queued,
    // so the caller's attempt ends only by its own timeout.
    if (!connection) return;
    // In the map before it can report, so an early Close finds it.
    mShared->connections.Set(connectionId, connection);
    try {
        connection->ConnectAsync(std::move(option), session, std::move(cancellationTokenSource));
    } catch (...) {
        // A connect that failed to start would otherwise leave an entry in the map.
        mShared->connections.TryRemove(connectionId);
        throw;
    }
}

void SocketManager::SetSerializer(std::int64_t connectionId, std::shared_ptr<ISerializer> serializer) {
    if (auto connection = mShared->connections.TryGetValue(connectionId)) (*connection)->SetSerializer(std::move(serializer));
}

bool SocketManager::Send(std::int64_t connectionID, std::any obj) {
    // Checked when queuing only; the connection may be gone by the time the sender thread gets
    // there, so SendLoop looks it up again.
    if (!mShared->connections.ContainsKey(connectionID)) return false;
    _sendQueue.Add({connectionID, std::move(obj)});
    return true;
}

// Bypasses the queue, so this data can go out ahead of messages still waiting for the same
// connection.
bool SocketManager::Send(std::int64_t connectionID, StreamBuffer* data) {
    const auto connection = mShared->connections.TryGetValue(connectionID);
    if (!connection) return false;
    (*connection)->Send(std::any(data));
    return true;
}

bool SocketManager::TryPopMessage(AsyncResult& message) {
    auto next = mShared->messages.TryDequeue();
    if (!next) {
        message = AsyncResult();
        return false;
    }
    message = std::move(*next);
    return true;
}

void SocketManager::Close(std::int64_t connectionID) { mShared->Close(connectionID); }

void SocketManager::CloseAll() {
    // The queue is drained and the thread joined before any connection closes, otherwise messages
    // already queued would meet closed connections.
    _sendQueue.CompleteAdding();
    if (mSender.joinable()) mSender.join();
    // Walks a copy, because a close result reported meanwhile removes its entry from the map.
    for (const auto& [id, connection] : mShared->connections.Snapshot()) connection->Close();
}

void SocketManager::Shared::Close(std::int64_t connectionID) {
    // Removing first lets only one caller obtain the connection, so racing calls for the same id
    // close it once.
    if (auto connection = connections.TryRemove(connectionID)) (*connection)->Close();
}

void SocketManager::Shared::PushMessage(const AsyncResult& result) {
    try {
        if (result.MessageType() == SocketMessageType::Close && result.ConnectionId() > 0) Close(result.ConnectionId());
        messages.Enqueue(result);
    } catch (const std::exception& e) {
        // The failure is passed on as a close result, so the channel still learns that the
        // connection ended. It is queued before the second Close, which may throw as well.
        messages.Enqueue(AsyncResult(result.ConnectionId(), result.Session(), SocketMessageType::Close, std::string(e.what())));
        try {
            Close(result.ConnectionId());
        } catch (const std::exception& closing) {
            Log::Exception(closing);
        }
    }
}

void SocketManager::SendLoop() {
    // Take returns nothing once the queue is completed and empty, and that ends the thread.
    while (auto next = _sendQueue.Take()) {
        const auto& [id, message] = *next;
        const auto connection = mShared->connections.TryGetValue(id);
        if (!connection) continue;
        try {
            (*connection)->Send(message);
        } catch (const std::exception& e) {
            try {
                if (id > 0) {
                    // Queued before the connection is closed, so the channel reads this error text
                    // first. If connection 7 fails, this result sets the channel's id to 0, and a
                    // later close result for 7 is dropped.
                    mShared->messages.Enqueue(AsyncResult(id, 0, SocketMessageType::Close, std::string(e.what())));
                    mShared->Close(id);
                }
                Log::Exception(e);
            } catch (...) {
            }
        } catch (...) {
        }
    }
}

}  // namespace Framework::Net

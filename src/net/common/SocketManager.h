#pragma once

#include "framework/base/BlockingQueue.h"
#include "framework/base/ConcurrentMap.h"
#include "framework/base/ConcurrentQueue.h"
#include "net/buffer/StreamBuffer.h"
#include "net/channel/ChannelType.h"
#include "net/connection/IConnection.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace Framework::Net {

// Makes the WebSocket connections of a socket manager from (connection id,
// result callback).
using WebSocketConnectionType =
    std::function<std::shared_ptr<IConnection>(std::int64_t connectionId, ConnectionResultHandler handleMessage)>;

// The connections of one common channel: it makes them, owns them by id,
// sends through one sender thread and queues every result they report for
// the main thread. Connections are shared, so a completion may outlive
// their entry; results of connections that outlive the manager are dropped.
class SocketManager {
public:
    // None is for a manager that only holds the connection type: it never
    // sends.
    enum class SenderThread { Start, None };

    explicit SocketManager(SenderThread sender = SenderThread::Start);
    // Ends the sender thread (it finishes what is queued) and joins it.
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    void SetWebSocketType(WebSocketConnectionType webSocketType);

    // Raises InvalidOperationException when a WebSocket connection is asked
    // for and no type is set.
    void AsyncConnect(std::shared_ptr<ConnectOptionBase> option, ChannelType protocolType, std::int64_t session,
                      std::stop_source cancellationTokenSource);
    void SetSerializer(std::int64_t connectionId, std::shared_ptr<ISerializer> serializer);
    // Queued for the sender thread; false, and the message dropped, for an
    // unknown id. Raises once CloseAll has run.
    bool Send(std::int64_t connectionID, std::any obj);
    // Sent at once on the caller's thread.
    bool Send(std::int64_t connectionID, StreamBuffer* data);
    bool TryPopMessage(AsyncResult& message);
    void Close(std::int64_t connectionID);
    // Completes the send queue, joins the sender thread once it has sent
    // what was queued, then closes every connection (they stay in the map).
    void CloseAll();

    std::size_t ConnectionCount() const { return mShared->connections.Count(); }

private:
    // What the connections' result callback reaches; it outlives the
    // manager for as long as a connection reports.
    struct Shared {
        // Packages of results nobody will dispatch go back to the pool.
        ~Shared();
        ConcurrentMap<std::int64_t, std::shared_ptr<IConnection>> connections;
        ConcurrentQueue<AsyncResult> messages;
        void Close(std::int64_t connectionID);
        void PushMessage(const AsyncResult& result);
    };

    void SendLoop();

    std::shared_ptr<Shared> mShared;
    std::int64_t _connectionIdSeq = 0;
    WebSocketConnectionType _mWebSocketType;
    BlockingQueue<std::pair<std::int64_t, std::any>> _sendQueue;
    std::thread mSender;
};

}  // namespace Framework::Net

#pragma once

#include "framework/base/Reference.h"
#include "framework/event/IEventManager.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/MemoryStream.h"
#include "net/channel/NetChannelBase.h"
#include "net/common/NetHandle.h"
#include "net/ws/ReceiveBufferPool.h"
#include "net/ws/WebSocketChannelThreadAsyncImp.h"
#include "net/ws/WebSocketConnectOption.h"
#include "platform/net/WebSocketClient.h"

#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>

namespace Framework::Net {

// A channel over one WebSocket that the script modules make, tick and
// destroy themselves. Packages go out as one binary message each; answers
// complete request handles by client serial id. By default two worker
// threads decode and encode. Main thread; the socket's notifications
// arrive there at the start of a frame.
class WebSocketChannel final : public NetChannelBase {
public:
    static constexpr int DefaultReceiveBufferLength = 65536;
    static constexpr int DefaultSendBufferLength = 65536;

    enum class WebSocketState : std::uint16_t { None = 0, Connecting = 1, Connected = 2, Closing = 3, Closed = 4 };

    explicit WebSocketChannel(std::string name);
    ~WebSocketChannel() override;

    void Connect(const ConnectOptionList& option) override;
    void ReConnect() override;
    void Send(const std::any& package) override;
    // The handle for the package's CSerialId, shared by sends of one id;
    // none when nothing was queued.
    INetHandle* SendWithHandle(const std::any& package) override;
    void Close() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Destroy() override;

    WebSocketState State() const noexcept { return mSocketState; }
    const ReceiveBufferPool& Buffers() const noexcept { return mBuffers; }
    bool HasWorkers() const noexcept { return mThreadAsyncImp != nullptr; }

protected:
    void Send(IPackage* package) override;

private:
    void InternalConnect(const std::shared_ptr<WebSocketConnectOption>& option);
    void OnOpen(const Sockets::WebSocketClient* socket);
    void OnError(const Sockets::WebSocketClient* socket, const std::string& message);
    void OnClose(const Sockets::WebSocketClient* socket, std::uint16_t code, const std::string& reason);
    void OnMessage(const Sockets::WebSocketClient* socket, bool binary, std::vector<std::uint8_t> data);
    void DropSocket();
    void ReleaseWorkers();
    void DropSendPackages();
    void DropReceiveBytes();

    // A decoded package: completes its handle, prunes the cache, publishes.
    void Deliver(IPackage* package);
    void SendStep();
    void SyncSendPass();
    void AsyncSendPass();
    void ReceivePass();
    void WorkerDecodeStep();
    void PublishDecoded();
    void WorkerSendStep();
    bool SendErrorCheck();

    std::shared_ptr<Sockets::WebSocketClient> mWebSocket;
    WebSocketState mSocketState = WebSocketState::None;
    Event::IEventManager* mEventManager = nullptr;
    IO::MemoryStream mReceiveStream{DefaultReceiveBufferLength};
    IO::BinaryReader mReceiveStreamReader{mReceiveStream};
    IO::MemoryStream mSendStream{DefaultSendBufferLength};
    IO::BinaryWriter mSendStreamWriter{mSendStream};
    // Handles the holder may release early: a late answer then finds an
    // invalid handle and is not written into a reused one.
    std::unordered_map<std::uint32_t, RecordHandle<NetHandle>> mNetHandles;
    std::shared_ptr<WebSocketConnectOption> mWebSocketConnectOption;
    bool mReConnected = false;
    // Checked handles: a queued package the cache already gave back (an
    // answer pruned it) is skipped, not encoded and released again.
    std::deque<RecordHandle<IPackage>> mSendPackages;
    std::deque<std::vector<std::uint8_t>> mReceiveBytes;
    ReceiveBufferPool mBuffers;
    std::unique_ptr<WebSocketChannelThreadAsyncImp> mThreadAsyncImp;
    std::optional<std::stop_source> mCancellationTokenSource;
    float mConnectTimeoutTimer = 0;
    float mConnectTimeout = 0;
    // Close() came while connecting: the socket is closed once it opens.
    bool mCloseWhenOpen = false;
    bool mSendPassRunning = false;
    bool mReceivePassRunning = false;
    // Outlives nothing: asynchronous passes check it before touching the
    // channel again.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Framework::Net

#pragma once

#include "framework/base/Reference.h"
#include "framework/event/IEventManager.h"
#include "net/channel/NetChannelBase.h"
#include "net/common/NetHandle.h"
#include "net/tcp/TcpConnectOption.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Framework::Net {

enum class SocketState : std::uint16_t { None = 0, Connecting = 1, Connected = 2, Closing = 3, Closed = 4 };

// A channel over a TCP socket of its own, on the I/O thread: every frame is
// a 2-byte big-endian length and one package's body of at most 65,535
// bytes. The I/O thread connects, receives, decodes and sends; everything
// it learns (the connect's outcome, a failure, the packages) waits for the
// next Update, so every event and handle callback runs on the main thread.
// Every other call is main thread only.
class TcpChannel final : public NetChannelBase {
public:
    static constexpr std::size_t DefaultSendBufferLength = 65536;
    static constexpr std::size_t DefaultReceiveBufferLength = 65536;
    static constexpr std::size_t kMaxPackageBody = 65535;

    explicit TcpChannel(std::string name);
    ~TcpChannel() override;

    // Uses the first option, which must be a TcpConnectOption whose IP is an
    // address literal of either family (the parse error reaches the caller).
    void Connect(const ConnectOptionList& options) override;
    void ReConnect() override;
    void Send(const std::any& message) override;
    INetHandle* SendWithHandle(const std::any& message) override;
    void Close() override { Close(std::nullopt, true); }
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Destroy() override;

    // The receive side reads these from the I/O thread.
    void AddDecoderHandler(IDecoderHandler* handler) override;
    void AddDecoderAsyncHandler(IDecoderAsyncHandler* handler) override;
    void AddReceivePostProcessingHandler(IReceivePostProcessingHandler* handler) override;

    SocketState State() const noexcept { return mSocketState; }
    // Sends handed to the socket, over the channel's life.
    std::int64_t SendsIssued() const noexcept { return mSendsIssued->load(); }

protected:
    void Send(IPackage* package) override;

private:
    struct Handlers;
    struct Link;

    void InternalConnect(const std::shared_ptr<TcpConnectOption>& option);
    void Close(std::optional<std::string> error, bool sendEvent);
    // Publishes the connect's outcome once there is one.
    void TakeConnectOutcome(Link& link);
    void SendStep(const std::shared_ptr<Link>& link);
    void DispatchStep(Link& link);
    IPackage* QueueMessage(const std::any& message);
    bool SocketConnected() const;
    void EmptySendQueue();

    std::shared_ptr<Link> mSocket;
    SocketState mSocketState = SocketState::None;
    Event::IEventManager* mEventManager = nullptr;
    std::shared_ptr<Handlers> mHandlers;
    // Checked handles: a package the resend cache released meanwhile is
    // skipped, not sent.
    std::mutex mSendPackagesLock;
    std::deque<RecordHandle<IPackage>> mSendPackages;
    std::unordered_map<std::uint32_t, RecordHandle<NetHandle>> mNetHandles;
    std::shared_ptr<TcpConnectOption> mTcpConnectOption;
    bool mReConnected = false;
    bool mDestroyed = false;
    std::shared_ptr<std::atomic<std::int64_t>> mSendsIssued = std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace Framework::Net

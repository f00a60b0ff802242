#pragma once

#include "framework/event/IEventManager.h"
#include "net/channel/ChannelType.h"
#include "net/channel/NetChannelBase.h"
#include "net/common/CommonSerializer.h"
#include "net/common/SocketManager.h"

#include <atomic>
#include <memory>
#include <stop_token>
#include <vector>

namespace Framework::Net {

// The channel the network manager makes: it races every connect option on
// a connection of its own, keeps the first that connects, and publishes
// what its connection reports on the main thread in Update. It never
// caches packages. Main thread.
class CommonChannel final : public NetChannelBase {
public:
    enum class ConnectState : int { Connecting = 0, Timeout = 1, Error = 2, Success = 3 };

    struct ConnectContext {
        float ElapsedTime = 0;
        std::int64_t Session = 0;
        std::shared_ptr<ConnectOptionBase> Opt;
        ConnectState State = ConnectState::Connecting;
        std::stop_source CancellationTokenSource;
    };

    explicit CommonChannel(std::string name);
    ~CommonChannel() override;

    void SetMeta(std::shared_ptr<SocketManager> socketManager, ChannelType channelType);

    void Connect(const ConnectOptionList& option) override;
    void ReConnect() override;
    void Send(const std::any& package) override;
    // Not offered by this channel: raises NotImplementedException.
    INetHandle* SendWithHandle(const std::any& package) override;
    void Close() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Destroy() override;

    // The process-wide connect session numbers: the first is 65,536.
    static std::int64_t NextSession();

    std::int64_t ConnectionId() const noexcept { return _connectionId; }
    const std::vector<ConnectContext>& ConnectContexts() const noexcept { return _connectStates; }

protected:
    void Send(IPackage* package) override;

private:
    void StartConnect();
    void Dispatch(const AsyncResult& result);
    void DispatchConnect(const AsyncResult& result);
    void CheckConnectTimeout(float elapseSeconds);

    std::shared_ptr<SocketManager> _mSocketManager;
    ChannelType _mChannelType = ChannelType::Tcp;
    std::int64_t _connectionId = 0;
    static std::atomic<std::int64_t> _sessionGenerator;
    Event::IEventManager* _mEventManager = nullptr;
    bool _mReConnected = false;
    ConnectOptionList _mConnectOptionBase;
    std::vector<ConnectContext> _connectStates;
    std::shared_ptr<SerializerLink> mSerializerLink = std::make_shared<SerializerLink>();

    static constexpr float _mMessageTimeoutInterval = 5.0f;
    static constexpr float _mMessageTimeoutReSendMaxCount = 3.0f;
};

}  // namespace Framework::Net

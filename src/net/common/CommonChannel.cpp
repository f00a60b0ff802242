/*
 * Races one connection per connect option and turns the results the socket manager queues into
 * channel events. StartConnect fills _connectStates with one context per option, each under its
 * own session number. Update then drains the queue: connect results find their context by session,
 * while message and close results must carry the current _connectionId. That id is 0 while no
 * connection is current, and the contexts exist only while an attempt runs. SetMeta has to come
 * before Connect, because StartConnect uses the socket manager without checking it.
 */
#include "net/common/CommonChannel.h"

#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/common/CommonSerializer.h"

#include <algorithm>
#include <limits>

namespace Framework::Net {

std::atomic<std::int64_t> CommonChannel::_sessionGenerator{65535};

std::int64_t CommonChannel::NextSession() {
    std::int64_t current = _sessionGenerator.load();
    for (;;) {
        // The largest value is skipped, so current + 1 cannot overflow: a stored max - 2 gives max
        // - 1, and a stored max - 1 wraps to 65535.
        const std::int64_t next = current + 1 == std::numeric_limits<std::int64_t>::max() ? 65535 : current + 1;
        // A failed exchange loads the stored value into current, so the next round starts from
        // what another thread left there and no number is handed out twice before the wrap.
        if (_sessionGenerator.compare_exchange_weak(current, next)) return next;
    }
}

CommonChannel::CommonChannel(std::string name)
    : NetChannelBase(std::move(name)), _mEventManager(FrameworkManager::GetManager<Event::IEventManager>()) {}

CommonChannel::~CommonChannel() = default;

void CommonChannel::SetMeta(std::shared_ptr<SocketManager> socketManager, ChannelType channelType) {
    _mSocketManager = std::move(socketManager);
    _mChannelType = channelType;
}

void CommonChannel::Connect(const ConnectOptionList& option) {
    // Kept as a member so that ReConnect can race the same options again.
    _mConnectOptionBase = option;
    _mReConnected = false;
    _mWaitMessageTimeoutDic.clear();
    _mTimeOutReSendCountDic.clear();
    _mTimeoutReSendMessage.clear();
    StartConnect();
}

void CommonChannel::ReConnect() {
    _mReConnected = true;
    _mWaitMessageTimeoutDic.clear();
    _mTimeOutReSendCountDic.clear();
    _mTimeoutReSendMessage.clear();
    StartConnect();
}

void CommonChannel::StartConnect() {
    // Contexts still in the list mean an attempt is running, and a second one is not started on
    // top of it.
    if (!_connectStates.empty()) return;
    if (_connectionId > 0) {
        // Replaced silently: no closed event follows for it.
        _mSocketManager->Close(_connectionId);
        // With the id at 0, a late message or close result of the replaced connection no longer
        // matches and Dispatch drops it. CheckConnectTimeout also counts only while the id is not
        // above 0.
        _connectionId = 0;
        _connectStates.clear();
    }
    for (const auto& option : _mConnectOptionBase) {
        ConnectContext context;
        context.Session = NextSession();
        context.Opt = option;
        // Copies of a std::stop_source share one stop state, so a stop requested on this stored
        // copy also reaches the connection that was given the other.
        _connectStates.push_back(context);
        try {
            _mSocketManager->AsyncConnect(option, _mChannelType, context.Session, context.CancellationTokenSource);
        } catch (...) {
            // A context no connection will answer would hold off every
            // later attempt until it timed out.
            _connectStates.pop_back();
            // Options started before the failing one keep their contexts and go on racing; if the
            // second of three throws, the first stays pending and the third is never started.
            throw;
        }
    }
}

void CommonChannel::Send(const std::any& package) {
    // Connection ids start at 1, so while the id is 0 the manager finds no connection and the
    // package is dropped.
    if (_mSocketManager) _mSocketManager->Send(_connectionId, package);
}

INetHandle* CommonChannel::SendWithHandle(const std::any&) {
    throw NotImplementedException("The method or operation is not implemented.");
}

void CommonChannel::Send(IPackage*) { throw NotImplementedException("The method or operation is not implemented."); }

void CommonChannel::Close() {
    // _connectionId stays set here, so that the close result still matches in Dispatch, which
    // clears the id and publishes the closed event.
    if (_mSocketManager) _mSocketManager->Close(_connectionId);
}

void CommonChannel::Update(float elapseSeconds, float) {
    if (!_mSocketManager) return;
    AsyncResult result;
    while (_mSocketManager->TryPopMessage(result)) Dispatch(result);
    // Runs after the queue is drained, so a connect result that has already arrived is handled
    // before its attempt can time out in the same update.
    CheckConnectTimeout(elapseSeconds);
}

void CommonChannel::Dispatch(const AsyncResult& result) {
    switch (result.MessageType()) {
    case SocketMessageType::Connect:
        DispatchConnect(result);
        return;
    case SocketMessageType::Message:
    case SocketMessageType::Close: {
        IPackage* package = nullptr;
        // The pointer form of any_cast gives null instead of throwing when the result holds
        // another type, as a close result with its text does.
        if (const auto* p = std::any_cast<IPackage*>(&result.Result())) package = *p;
        if (result.ConnectionId() != _connectionId) {
            _mSocketManager->Close(result.ConnectionId());
            // No event will carry this package on, so it goes back to the pool here.
            if (package != nullptr) ReferencePool::Release(package);
            return;
        }
        if (result.MessageType() == SocketMessageType::Message) {
            // A null package is one the serializer held back, so there is nothing to publish.
            if (package == nullptr) return;
            _mEventManager->PublishNow(this, NetChannelReceivePushMsgEventArgs::Create(mName, package));
            return;
        }
        // Cleared before the event goes out, so a handler that reconnects does not find the ended
        // connection still current.
        _connectionId = 0;
        _mEventManager->Publish(this, NetChannelClosedEventArgs::Create(mName, result.Text()));
        return;
    }
    }
    throw ArgumentOutOfRangeException("Specified argument was out of the range of valid values.");
}

void CommonChannel::DispatchConnect(const AsyncResult& result) {
    const auto context = std::find_if(_connectStates.begin(), _connectStates.end(),
                                      [&](const ConnectContext& c) { return c.Session == result.Session(); });
    if (context == _connectStates.end()) {
        // A late result of an abandoned attempt.
        _mSocketManager->Close(result.ConnectionId());
        return;
    }
    const bool won = std::any_of(_connectStates.begin(), _connectStates.end(),
                                 [](const ConnectContext& c) { return c.State == ConnectState::Success; });
    if (!result.Success() || won) {
        context->State = ConnectState::Error;
        // A failed connection still has its entry in the manager's map, and Close removes it.
        _mSocketManager->Close(result.ConnectionId());
        const bool racing = std::any_of(_connectStates.begin(), _connectStates.end(),
                                        [](const ConnectContext& c) { return c.State == ConnectState::Connecting; });
        // One failure is not reported while others are connecting. With three options, the first
        // two failures pass quietly and the third publishes the event with its own text.
        if (racing) return;
        // Must precede the event: a handler that calls ReConnect from it would otherwise be turned
        // away by the check at the top of StartConnect.
        _connectStates.clear();
        _mEventManager->PublishNow(this, NetChannelConnectedEventArgs::Build(mName, result.Text(), _mReConnected));
        return;
    }
    context->State = ConnectState::Success;
    // The losers are asked to stop, but one may have connected already. Once the list is cleared
    // its result finds no context and is closed as a late one.
    for (auto& other : _connectStates) {
        if (other.State != ConnectState::Connecting) continue;
        other.State = ConnectState::Error;
        other.CancellationTokenSource.request_stop();
    }
    _connectStates.clear();
    _connectionId = result.ConnectionId();
    // Set before the connected event, so a package sent from a handler of that event already has a
    // serializer to encode it.
    _mSocketManager->SetSerializer(_connectionId,
                                   std::make_shared<CommonSerializer>(mSerializerLink, this, mDecoderAsyncHandler, mEncodeAsyncHandler,
                                                                      mReceivePostProcessingHandler, mSendPreProcesHandler));
    _mEventManager->PublishNow(this, NetChannelConnectedEventArgs::Build(mName, std::nullopt, _mReConnected));
}

void CommonChannel::CheckConnectTimeout(float elapseSeconds) {
    if (_connectionId > 0) return;
    bool pending = false;
    bool timedOut = false;
    for (auto context = _connectStates.rbegin(); context != _connectStates.rend(); ++context) {
        if (context->State != ConnectState::Connecting) continue;
        context->ElapsedTime += elapseSeconds;
        // Each context counts against its own option's limit: with a limit of 5 and updates of
        // 0.5, the tenth update ends it.
        if (context->ElapsedTime >= context->Opt->ConnectTimeout()) {
            context->State = ConnectState::Timeout;
            context->CancellationTokenSource.request_stop();
            timedOut = true;
        } else {
            pending = true;
        }
    }
    // Reports only when the last pending context times out in this call. With limits of 5 and 10,
    // nothing is published at 5 and one event at 10. An empty list sets neither flag, so an idle
    // channel stays quiet.
    if (pending || !timedOut) return;
    _connectStates.clear();
    _mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, std::string("Connection timeout"), _mReConnected));
}

void CommonChannel::Destroy() {
    NetChannelBase::Destroy();
    // Has to run before Detach: it waits until the sender thread has worked off its queue, and
    // those messages can be encoded only while the link is attached.
    if (_mSocketManager) _mSocketManager->CloseAll();
    mSerializerLink->Detach();
}

}  // namespace Framework::Net

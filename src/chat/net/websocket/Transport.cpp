/*
 * Carries requests and pushes over one socket. Create makes the socket and subscribes to it,
 * Connect opens it, and Update has to be called repeatedly so that queued messages reach the
 * handlers. Send files each callback in mRequestEntities under its request id; HandleMessage takes
 * it out when the answer with that id arrives, and FailRequest or FailAll takes it out when the
 * request has to end without one. A new connection is left to mReconnectHandler, since a transport
 * does not reopen its own socket.
 */
#include "chat/net/websocket/Transport.h"

#include "chat/common/log/LogUtil.h"
#include "chat/models/CError.h"
#include "chat/schema/RequestIdCounter.h"
#include "chat/utils/CUtil.h"
#include "platform/engine/Engine.h"

#include <exception>

namespace Lumenbay::Chat::Net::Websocket {

using Common::Log::LogUtil;

std::shared_ptr<Transport> Transport::Create(Config config, HandlePush handler, WebSocketCreator webSocketCreator,
                                             SendHeartBeat sendHearBeat, ReconnectHandler reconnectHandler,
                                             GetTimeStamp getTimeStamp) {
    // The socket is set up after construction because weak_from_this gives an empty pointer until
    // a shared_ptr owns the object, and every subscription would then do nothing.
    std::shared_ptr<Transport> transport(new Transport(std::move(config), std::move(handler), std::move(webSocketCreator),
                                                       std::move(sendHearBeat), std::move(reconnectHandler),
                                                       std::move(getTimeStamp)));
    transport->SetUpSocket();
    return transport;
}

Transport::Transport(Config config, HandlePush handler, WebSocketCreator webSocketCreator, SendHeartBeat sendHearBeat,
                     ReconnectHandler reconnectHandler, GetTimeStamp getTimeStamp)
    : mGetTimeStamp(std::move(getTimeStamp)),
      mHandlePush(std::move(handler)),
      mReconnectHandler(std::move(reconnectHandler)),
      mSendHearBeat(std::move(sendHearBeat)),
      mWebSocketCreator(std::move(webSocketCreator)),
      mConfig(std::move(config)) {}

Transport::~Transport() {
    // Subscriptions go first so that no socket notification comes in while the waiting requests
    // are being failed.
    mSubscriptions.clear();
    FailAll();
}

// MD5 over the inner digest, the time and the secret, joined without separators. With appId "a",
// roleId "7", signTime "100" and secret "s", the inner text is "a7" and the outer one is its
// digest followed by "100s".
std::string Transport::Sign(const std::string& appId, const std::string& roleId, const std::string& signTime,
                            const std::string& secret) {
    return Utils::CUtil::MD5String(Utils::CUtil::MD5String(appId + roleId) + signTime + secret);
}

void Transport::SetUpSocket() {
    // Read once, so that the signTime header and the time inside the signature are the same text.
    const std::int64_t now = mGetTimeStamp ? mGetTimeStamp() : Utils::CUtil::GetCurrentTimeStampMs();
    const std::string signTime = std::to_string(now);
    mHeaders = {
        {"appId", mConfig.AppId},
        {"roleId", mConfig.RoleId},
        {"serverId", mConfig.ServerId},
        {"appVersion", mConfig.AppVersion},
        {"sdkVersion", mConfig.SdkVersion},
        {"pf", mConfig.Platform},
        {"requestId", std::to_string(Schema::RequestIdCounter::Process().Next())},
        {"signTime", signTime},
        {"sign", Sign(mConfig.AppId, mConfig.RoleId, signTime, mConfig.Secret)},
    };
    if (mWebSocketCreator) mWebsocket = mWebSocketCreator(mConfig.URL, mHeaders);
    // Without a creator, or when it returns null, the transport still exists but is never
    // available: Send fails and Connect completes at once.
    if (!mWebsocket) return;
    // The transport owns the socket, so a strong pointer in these callbacks could keep both alive
    // for good. The locked self keeps the transport alive until the handler returns.
    const std::weak_ptr<Transport> weak = weak_from_this();
    mSubscriptions.push_back(mWebsocket->OnOpen().Subscribe([weak] {
        if (auto self = weak.lock()) self->HandleOpen();
    }));
    mSubscriptions.push_back(mWebsocket->OnError().Subscribe([weak](const std::string& text) {
        if (auto self = weak.lock()) self->HandleError(text);
    }));
    mSubscriptions.push_back(mWebsocket->OnClose().Subscribe([weak](WebSocketCloseCode) {
        if (auto self = weak.lock()) self->HandleClose();
    }));
    mSubscriptions.push_back(mWebsocket->OnMessage().Subscribe([weak](const std::vector<std::uint8_t>& data) {
        if (auto self = weak.lock()) self->HandleMessage(data);
    }));
}

Framework::Completion<> Transport::Connect() {
    if (!mWebsocket) {
        Framework::Completion<> done;
        done.SetResult();
        return done;
    }
    return mWebsocket->Connect();
}

void Transport::Update() {
    // The socket may end this transport's life from a handler.
    if (auto socket = mWebsocket) socket->DispatchMessageQueue();
}

bool Transport::IsAvailable() const { return mWebsocket && mWebsocket->State() == WebSocketState::Open; }

Framework::Completion<> Transport::Exit() {
    Framework::Completion<> done;
    if (!mWebsocket) {
        done.SetResult();
        FailAll();
        return done;
    }
    auto closing = mWebsocket->Close();
    closing.OnCompleted([weak = weak_from_this(), done](const Framework::Completion<>& closed) mutable {
        if (auto self = weak.lock()) {
            // The socket is dropped before the requests are failed, so an error callback that
            // sends again is refused by IsAvailable instead of joining the table. Whoever waits on
            // Exit is told last, and also when the transport is already gone.
            self->mWebsocket.reset();
            self->FailAll();
        }
        if (closed.HasError()) done.TrySetException(closed.Error());
        else done.TrySetResult();
    });
    return done;
}

void Transport::Send(const std::string& msgId, std::string msgData, ResponseCallback<Object> callback) {
    if (!IsAvailable()) return Fail(callback);
    const std::int32_t id = Schema::RequestIdCounter::Process().Next();
    Protobuf::NetMsg netMsg;
    netMsg.set_msgid(msgId);
    netMsg.set_msgdata(std::move(msgData));
    netMsg.set_reqid(id);
    // Only after 2^32 requests could an id come round while still waiting.
    FailRequest(id);
    // Filed before the send, so that a failure reported at once finds its entry.
    mRequestEntities[id] = std::move(callback);
    std::vector<std::uint8_t> bytes(netMsg.ByteSizeLong());
    netMsg.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    Framework::Completion<> sent;
    try {
        sent = mWebsocket->Send(std::move(bytes));
    } catch (const std::exception& e) {
        LogUtil::Error(std::string("Websocket send failed: ") + e.what());
        return FailRequest(id);
    }
    sent.OnCompleted([weak = weak_from_this(), id](const Framework::Completion<>& outcome) {
        // A send without an error leaves the request waiting for its answer. After a failed one,
        // FailRequest does nothing if the entry is already gone.
        if (!outcome.HasError()) return;
        if (auto self = weak.lock()) self->FailRequest(id);
    });
}

void Transport::HandleMessage(const std::vector<std::uint8_t>& data) {
    Protobuf::NetMsg netMsg;
    try {
        netMsg = mNetMsgConverter.Convert(data);
    } catch (const std::exception& e) {
        LogUtil::Error(e.what());
        return;
    }
    try {
        // Pushes are looked up first. A name missing from that table gives null and goes on to the
        // answers, as does a push whose payload does not parse.
        if (auto push = mPushTransformer.Transform(netMsg)) {
            if (mHandlePush) mHandlePush(push->Data());
            return;
        }
        auto package = mResponseTransformer.Transform(netMsg);
        if (!package) return;
        const auto found = mRequestEntities.find(package->RequestId());
        if (found == mRequestEntities.end()) return;
        // Out of the table first, so that nothing the callback does can
        // answer it a second time.
        const ResponseCallback<Object> callback = std::move(found->second);
        mRequestEntities.erase(found);
        if (callback.Success) callback.Success(package->Data());
    } catch (const std::exception& e) {
        LogUtil::Error("Websocket message " + netMsg.msgid() + " failed: " + e.what());
    }
}

void Transport::HandleOpen() {
    LogUtil::Debug("Websocket connection open!");
    StartHeartBeat();
}

void Transport::HandleError(const std::string& text) {
    LogUtil::Debug("Websocket connection error! " + text);
    StartReconnect();
}

void Transport::HandleClose() {
    LogUtil::Debug("Websocket connection closed!");
    FailAll();
    StartReconnect();
}

void Transport::StartHeartBeat() {
    // One heartbeat per opening, not a repeating timer. If the connection is no longer open when
    // the delay ends, nothing is sent.
    Engine::Delay(mConfig.PingDelay).OnCompleted([weak = weak_from_this()](const Framework::Completion<>&) {
        auto self = weak.lock();
        if (!self) return;
        try {
            if (self->IsAvailable() && self->mSendHearBeat) self->mSendHearBeat();
        } catch (const std::exception& e) {
            LogUtil::Error(std::string("心跳发送失败：") + e.what());
        }
    });
}

void Transport::StartReconnect() {
    Engine::Delay(mConfig.ReconnectDelay).OnCompleted([weak = weak_from_this()](const Framework::Completion<>&) {
        auto self = weak.lock();
        if (!self) return;
        try {
            LogUtil::Debug("重新连接...");
            // Held by the handler's copy: it may drop this transport.
            if (auto handler = self->mReconnectHandler) {
                // Gives up the local reference first, so that a handler which drops the last other
                // one destroys the transport there and then.
                self.reset();
                handler();
            }
        } catch (const std::exception& e) {
            LogUtil::Error(std::string("重连失败") + e.what());
        }
    });
}

void Transport::Fail(const ResponseCallback<Object>& callback) {
    if (!callback.Error) return;
    // A std::exception from the callback stops here, so FailAll goes on to the next request, also
    // when the destructor calls it.
    try {
        callback.Error(Models::CError::NotLogin.Code(), Models::CError::NotLogin.Message());
    } catch (const std::exception& e) {
        LogUtil::Error(std::string("Request error handler failed: ") + e.what());
    }
}

void Transport::FailRequest(std::int32_t id) {
    const auto found = mRequestEntities.find(id);
    if (found == mRequestEntities.end()) return;
    const ResponseCallback<Object> callback = std::move(found->second);
    mRequestEntities.erase(found);
    Fail(callback);
}

void Transport::FailAll() {
    // Moved out before the loop, so that a callback which sends again changes mRequestEntities and
    // not the map being walked. Ids 3, 5 and 9 are failed in that order.
    auto waiting = std::move(mRequestEntities);
    mRequestEntities.clear();
    for (const auto& [id, callback] : waiting) Fail(callback);
}

}  // namespace Lumenbay::Chat::Net::Websocket

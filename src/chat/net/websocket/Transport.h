#pragma once

#include "chat/models/Response.h"
#include "chat/net/IWebSocket.h"
#include "chat/net/websocket/transformer/CommonResponseTransformer.h"
#include "chat/net/websocket/transformer/PushTransformer.h"
#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <map>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Net::Websocket {

using Transformer::Response::Object;

template <class T>
using OnSuccess = std::function<void(std::shared_ptr<const Models::IResponse<T>> data)>;
using OnError = std::function<void(std::int32_t code, const std::string& msg)>;

template <class T>
struct ResponseCallback {
    OnSuccess<T> Success;
    OnError Error;
};

// Handshake headers in the order they are sent.
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Config {
    std::string URL;
    std::string AppId;
    std::string RoleId;
    std::string ServerId;
    std::string AppVersion;
    std::string SdkVersion;
    std::string Platform;
    std::string Secret;
    std::int32_t PingDelay = 10000;
    std::int32_t ReconnectDelay = 5000;
};

// One connection attempt to the chat service: the signed handshake,
// numbered requests matched to their answers, pushes told by name, one
// heartbeat after the opening and a reconnect call after every error or
// close. Main thread only. Every request ends in exactly one of its two
// parts: a send that cannot go out, and every request still waiting when
// the socket closes, the transport exits or it is dropped, get NotLogin.
class Transport final : public std::enable_shared_from_this<Transport> {
public:
    using HandlePush = std::function<void(std::shared_ptr<const Models::IResponse<Object>> push)>;
    using GetTimeStamp = std::function<std::int64_t()>;
    using SendHeartBeat = std::function<void()>;
    using ReconnectHandler = std::function<void()>;
    using WebSocketCreator = std::function<std::shared_ptr<IWebSocket>(const std::string& url, const Headers& headers)>;

    // Builds the headers, creates the socket and subscribes to it; nothing
    // is sent yet. Delays and notifications hold the transport weakly.
    static std::shared_ptr<Transport> Create(Config config, HandlePush handler, WebSocketCreator webSocketCreator,
                                             SendHeartBeat sendHearBeat = {}, ReconnectHandler reconnectHandler = {},
                                             GetTimeStamp getTimeStamp = {});
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Completes when the socket's own connect does: when the connection has
    // ended or failed to open.
    Framework::Completion<> Connect();
    void Update();

    template <class T>
    void SendAsync(const std::string& msgId, const google::protobuf::Message& msgData, OnSuccess<T> onSuccess,
                   OnError onError = {}) {
        std::string bytes;
        msgData.SerializeToString(&bytes);
        SendAsync<T>(msgId, std::move(bytes), std::move(onSuccess), std::move(onError));
    }
    // The success part gets the answer viewed as T; an answer of another
    // type ends the request in its error part, as one never answered would.
    template <class T>
    void SendAsync(const std::string& msgId, std::string msgData, OnSuccess<T> onSuccess, OnError onError = {}) {
        ResponseCallback<Object> callback;
        callback.Success = [onSuccess = std::move(onSuccess),
                            onError](std::shared_ptr<const Models::IResponse<Object>> data) {
            auto typed = View<T>(std::move(data));
            if (!typed) return Fail({{}, onError});
            if (onSuccess) onSuccess(std::move(typed));
        };
        callback.Error = std::move(onError);
        Send(msgId, std::move(msgData), std::move(callback));
    }

    bool IsAvailable() const;
    // Closes the socket and forgets it; completes at once when there is none.
    Framework::Completion<> Exit();

    const Config& GetConfig() const noexcept { return mConfig; }
    // The headers of this connection, in order (tests read them).
    const Headers& HandshakeHeaders() const noexcept { return mHeaders; }

    // The signature of the handshake.
    static std::string Sign(const std::string& appId, const std::string& roleId, const std::string& signTime,
                            const std::string& secret);

private:
    Transport(Config config, HandlePush handler, WebSocketCreator webSocketCreator, SendHeartBeat sendHearBeat,
              ReconnectHandler reconnectHandler, GetTimeStamp getTimeStamp);
    void SetUpSocket();

    void Send(const std::string& msgId, std::string msgData, ResponseCallback<Object> callback);
    void HandleMessage(const std::vector<std::uint8_t>& data);
    void HandleOpen();
    void HandleError(const std::string& text);
    void HandleClose();
    void StartHeartBeat();
    void StartReconnect();
    // Ends one waiting request, or every one, in its error part.
    void FailRequest(std::int32_t id);
    void FailAll();
    static void Fail(const ResponseCallback<Object>& callback);

    template <class T>
    class TypedView;
    template <class T>
    static std::shared_ptr<const Models::IResponse<T>> View(std::shared_ptr<const Models::IResponse<Object>> data);

    // Ordered, so that a close fails the waiting requests oldest first.
    std::map<std::int32_t, ResponseCallback<Object>> mRequestEntities;
    Transformer::NetMsgConverter mNetMsgConverter;
    Transformer::Response::Push::PushTransformer mPushTransformer;
    Transformer::Response::Common::CommonResponseTransformer mResponseTransformer;
    GetTimeStamp mGetTimeStamp;
    HandlePush mHandlePush;
    ReconnectHandler mReconnectHandler;
    SendHeartBeat mSendHearBeat;
    WebSocketCreator mWebSocketCreator;
    std::shared_ptr<IWebSocket> mWebsocket;
    Config mConfig;
    Headers mHeaders;
    std::vector<Framework::Subscription> mSubscriptions;
};

// An answer of the erased type seen as its own message type, sharing it.
template <class T>
class Transport::TypedView final : public Models::IResponse<T> {
public:
    TypedView(std::shared_ptr<const Models::IResponse<Object>> erased, const T& data)
        : mErased(std::move(erased)), mData(data) {}
    bool IsSuccess() const override { return mErased->IsSuccess(); }
    std::shared_ptr<Models::CommonResult> Result() const override { return mErased->Result(); }
    const T& Data() const override { return mData; }

private:
    std::shared_ptr<const Models::IResponse<Object>> mErased;
    const T& mData;
};

template <class T>
std::shared_ptr<const Models::IResponse<T>> Transport::View(std::shared_ptr<const Models::IResponse<Object>> data) {
    if constexpr (std::is_same_v<T, Object>) {
        return data;
    } else {
        if (!data) return nullptr;
        const auto* typed = dynamic_cast<const T*>(data->Data().get());
        if (!typed) return nullptr;
        return std::make_shared<TypedView<T>>(std::move(data), *typed);
    }
}

}  // namespace Lumenbay::Chat::Net::Websocket

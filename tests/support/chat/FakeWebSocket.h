#pragma once

#include "chat/net/IWebSocket.h"
#include "chat/net/websocket/Transport.h"
#include "chat/schema/Protobuf.h"

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Testing {

// A chat socket the test plays the far end of: it opens, fails, receives
// and closes when told, and keeps what was sent.
class FakeWebSocket final : public Net::IWebSocket {
public:
    FakeWebSocket(std::string url, Net::Websocket::Headers headers) : url(std::move(url)), headers(std::move(headers)) {}

    // What the transport made it with.
    std::string url;
    Net::Websocket::Headers headers;
    // Every message handed to Send, in order.
    std::vector<std::vector<std::uint8_t>> sent;
    int connectCalls = 0;
    int closeCalls = 0;
    // Sends complete with an error while set.
    bool failWrites = false;

    Net::WebSocketState State() const override { return mState; }

    Framework::Completion<> Send(std::vector<std::uint8_t> data) override {
        Framework::Completion<> done;
        if (failWrites) {
            done.SetException(std::make_exception_ptr(std::runtime_error("write failed")));
            return done;
        }
        sent.push_back(std::move(data));
        done.SetResult();
        return done;
    }
    Framework::Completion<> Connect() override {
        ++connectCalls;
        return mConnected;
    }
    Framework::Completion<> Close() override {
        ++closeCalls;
        Framework::Completion<> done;
        if (mState == Net::WebSocketState::Open) End(Net::WebSocketCloseCode::Normal);
        done.SetResult();
        return done;
    }
    void DispatchMessageQueue() override {
        auto batch = std::move(mQueue);
        mQueue.clear();
        for (const auto& message : batch) mOnMessage.Invoke(message);
    }

    // The far end's moves.
    void Open() {
        mState = Net::WebSocketState::Open;
        mOnOpen.Invoke();
    }
    void FailOpening(const std::string& text) {
        mState = Net::WebSocketState::Closed;
        mOnError.Invoke(text);
        mOnClose.Invoke(Net::WebSocketCloseCode::Abnormal);
        mConnected.TrySetResult();
    }
    void End(Net::WebSocketCloseCode code) {
        mState = Net::WebSocketState::Closed;
        mOnClose.Invoke(code);
        mConnected.TrySetResult();
    }
    void SetState(Net::WebSocketState state) { mState = state; }
    // Queued until the next DispatchMessageQueue.
    void Receive(std::vector<std::uint8_t> bytes) { mQueue.push_back(std::move(bytes)); }
    void Receive(const std::string& msgId, const google::protobuf::Message& payload, std::int32_t reqId) {
        Protobuf::NetMsg netMsg;
        netMsg.set_msgid(msgId);
        netMsg.set_msgdata(payload.SerializeAsString());
        netMsg.set_reqid(reqId);
        const std::string bytes = netMsg.SerializeAsString();
        Receive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }

    // The envelope of the n-th message sent.
    Protobuf::NetMsg Sent(std::size_t n) const {
        Protobuf::NetMsg netMsg;
        if (n >= sent.size() || !netMsg.ParseFromArray(sent[n].data(), static_cast<int>(sent[n].size())))
            throw std::runtime_error("no such sent envelope");
        return netMsg;
    }

private:
    Net::WebSocketState mState = Net::WebSocketState::Connecting;
    Framework::Completion<> mConnected;
    std::deque<std::vector<std::uint8_t>> mQueue;
};

// A creator that keeps every socket it made, last one at the back.
struct FakeSockets {
    std::vector<std::shared_ptr<FakeWebSocket>> made;

    Net::Websocket::Transport::WebSocketCreator Creator() {
        return [this](const std::string& url, const Net::Websocket::Headers& headers) {
            made.push_back(std::make_shared<FakeWebSocket>(url, headers));
            return made.back();
        };
    }
    FakeWebSocket& Last() { return *made.back(); }
};

}  // namespace Lumenbay::Chat::Testing

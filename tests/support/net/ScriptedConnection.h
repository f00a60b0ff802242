/*
 * Replaces network traffic with calls made by the test: the Report methods run the channel's
 * handler at once on the caller's thread, while ConnectAsync, Send and Close only store what the
 * test reads back later. The mutex covers the serializer, the sent packages and the close count.
 * SetSerializer has to run before Send or ReportMessage, as both go straight through the
 * serializer.
 */
#pragma once

#include "framework/io/MemoryStream.h"
#include "net/common/SocketManager.h"

#include <any>
#include <memory>
#include <mutex>
#include <vector>

namespace Framework::Testing {

// A connection of the WebSocket type that reports only what the test tells
// it to. Send encodes through the serializer the channel gave it and keeps
// the bytes.
class ScriptedConnection final : public Net::IConnection {
public:
    ScriptedConnection(std::int64_t id, Net::ConnectionResultHandler handler) : mId(id), mHandler(std::move(handler)) {}

    // The type to register; every connection made is appended to `made`.
    static Net::WebSocketConnectionType Type(std::vector<std::shared_ptr<ScriptedConnection>>& made) {
        // The lambda holds `made` by reference, so the vector must outlive every use of the
        // returned type.
        return [&made](std::int64_t id, Net::ConnectionResultHandler handler) {
            made.push_back(std::make_shared<ScriptedConnection>(id, std::move(handler)));
            return made.back();
        };
    }

    void ConnectAsync(std::shared_ptr<Net::ConnectOptionBase>, std::int64_t session, std::stop_source source) override {
        mSession = session;
        // The copy shares its stop state with the caller's source, so Cancelled() sees a later
        // stop request.
        mSource = source;
    }
    void Send(const std::any& data) override {
        IO::MemoryStream stream;
        IO::BinaryWriter writer(stream);
        // Encoding runs before the lock is taken, because GetSerializer locks the same
        // non-recursive mutex. A refused message leaves no entry in mSent.
        if (!GetSerializer()->Encode(writer, data)) return;
        std::lock_guard lock(mMutex);
        mSent.emplace_back(stream.Bytes().begin(), stream.Bytes().end());
    }
    bool Connected() const override { return mConnected; }
    void Close() override {
        std::lock_guard lock(mMutex);
        // Only counted: Connected() stays as it was until ReportClose.
        ++mCloses;
    }
    void SetSerializer(std::shared_ptr<Net::ISerializer> serializer) override {
        std::lock_guard lock(mMutex);
        mSerializer = std::move(serializer);
    }
    std::shared_ptr<Net::ISerializer> GetSerializer() const override {
        std::lock_guard lock(mMutex);
        return mSerializer;
    }

    void ReportConnect(const std::string& text) {
        // Set before the handler runs, so that it already sees the new state. Any text other than
        // exactly "Success" counts as not connected.
        mConnected = text == "Success";
        mHandler(*this, Net::AsyncResult(mId, mSession, Net::SocketMessageType::Connect, text));
    }
    // Decodes `bytes` through the serializer and reports the package.
    void ReportMessage(const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> copy = bytes;
        Net::StreamBuffer buffer(copy, 0, static_cast<std::int32_t>(copy.size()));
        mHandler(*this, Net::AsyncResult(mId, 0, Net::SocketMessageType::Message, GetSerializer()->Decode(buffer)));
    }
    void ReportClose(const std::string& text) {
        mConnected = false;
        mHandler(*this, Net::AsyncResult(mId, 0, Net::SocketMessageType::Close, text));
    }

    std::int64_t Id() const { return mId; }
    std::int64_t Session() const { return mSession; }
    bool Cancelled() const { return mSource.stop_requested(); }
    int Closes() const {
        std::lock_guard lock(mMutex);
        return mCloses;
    }
    std::vector<std::vector<std::uint8_t>> Sent() const {
        std::lock_guard lock(mMutex);
        return mSent;
    }

private:
    const std::int64_t mId;
    Net::ConnectionResultHandler mHandler;
    std::int64_t mSession = 0;
    // Without a stop state, Cancelled() answers false until ConnectAsync supplies a source.
    std::stop_source mSource{std::nostopstate};
    bool mConnected = false;
    mutable std::mutex mMutex;
    int mCloses = 0;
    std::shared_ptr<Net::ISerializer> mSerializer;
    std::vector<std::vector<std::uint8_t>> mSent;
};

}  // namespace Framework::Testing

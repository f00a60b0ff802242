#pragma once

#include "framework/base/BlockingQueue.h"
#include "framework/base/ConcurrentQueue.h"
#include "framework/base/Reference.h"
#include "net/channel/IDecoderAsyncHandler.h"
#include "net/channel/IEncodeAsyncHandler.h"
#include "platform/net/WebSocketClient.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Framework::Net {

// The direct WebSocket channel's two workers: one decodes received arrays,
// one encodes packages and sends them. Arrays and packages cross to them
// through blocking queues and come back through concurrent ones.
class WebSocketChannelThreadAsyncImp {
public:
    using Decoded = std::pair<IPackage*, std::vector<std::uint8_t>>;

    WebSocketChannelThreadAsyncImp(std::shared_ptr<Sockets::WebSocketClient> webSocket,
                                   IDecoderAsyncHandler* decoderAsyncHandler, IEncodeAsyncHandler* encoderAsyncHandler,
                                   int defaultReceiveBufferLength, int defaultSendBufferLength);
    ~WebSocketChannelThreadAsyncImp();

    void Initialize();
    // Tells both threads to end without waiting for them: arrays not yet
    // decoded are dropped. Safe where a thread may wait for the caller (an
    // event handler, while the decoder publishes).
    void Stop();
    // Ends both threads and waits for them. Packages it still holds go to
    // `drop`, which decides whether they go back to the pool.
    void Release(const std::function<void(const RecordHandle<IPackage>&)>& drop = {});

    void AddToDecodeQueue(std::vector<std::uint8_t> data);
    std::optional<Decoded> TryGetDecodedPackage();
    // Checked again before encoding: the cache may give it back meanwhile.
    void AddToSendQueue(RecordHandle<IPackage> packageToSend);
    // The encode thread's failure, taken once.
    std::optional<std::string> GetLastSendError();
    std::optional<RecordHandle<IPackage>> TryGetTaskSendEndPackage();
    // Held by the encode thread from its check of a package to the end of
    // its encoding; the main thread holds it to give cached packages back.
    [[nodiscard]] std::unique_lock<std::mutex> HoldEncoding() { return std::unique_lock(mEncodingLock); }

private:
    void DecodeLoop();
    void EncodeLoop();

    int mDefaultReceiveBufferLength;
    int mDefaultSendBufferLength;
    std::shared_ptr<Sockets::WebSocketClient> mWebSocket;
    IDecoderAsyncHandler* mDecoderAsyncHandler;
    IEncodeAsyncHandler* mEncodeAsyncHandler;
    BlockingQueue<std::vector<std::uint8_t>> mDecodeQueue;
    ConcurrentQueue<Decoded> mDecodedQueue;
    BlockingQueue<RecordHandle<IPackage>> mEncodeQueue;
    ConcurrentQueue<RecordHandle<IPackage>> mSendFinishedPackages;
    std::thread mDecodeThread;
    std::thread mEncodeThread;
    std::mutex mErrorLock;
    std::mutex mEncodingLock;
    std::optional<std::string> mThreadWorkerLastSendException;
    bool mReleased = false;
};

}  // namespace Framework::Net

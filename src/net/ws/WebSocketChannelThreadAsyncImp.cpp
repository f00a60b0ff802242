/*
 * Moves message decoding and encoding off the caller's thread, with queues as the only path for
 * data in either direction. A received array is decoded and comes back paired with its package; an
 * outgoing package is encoded, written to the socket, and its handle comes back once the send call
 * has returned. The caller polls for both results and for a send error. Construction starts
 * nothing: Initialize launches the threads, and Release must join them before the handlers go
 * away.
 */
#include "net/ws/WebSocketChannelThreadAsyncImp.h"

#include "framework/io/MemoryStream.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetWorkProfiler.h"
#include "platform/engine/services/Console.h"

#include <pthread.h>

namespace Framework::Net {

WebSocketChannelThreadAsyncImp::WebSocketChannelThreadAsyncImp(std::shared_ptr<Sockets::WebSocketClient> webSocket,
                                                               IDecoderAsyncHandler* decoderAsyncHandler,
                                                               IEncodeAsyncHandler* encoderAsyncHandler,
                                                               int defaultReceiveBufferLength, int defaultSendBufferLength)
    : mDefaultReceiveBufferLength(defaultReceiveBufferLength),
      mDefaultSendBufferLength(defaultSendBufferLength),
      mWebSocket(std::move(webSocket)),
      mDecoderAsyncHandler(decoderAsyncHandler),
      mEncodeAsyncHandler(encoderAsyncHandler) {}

WebSocketChannelThreadAsyncImp::~WebSocketChannelThreadAsyncImp() { Release(); }

void WebSocketChannelThreadAsyncImp::Initialize() {
    // Linux keeps 15 characters of a thread's name.
    mDecodeThread = std::thread([this] {
        // The name is exactly 15 characters; pthread_setname_np rejects a longer one and leaves
        // the name unchanged.
        pthread_setname_np(pthread_self(), "ThreadWorkerDec");
        DecodeLoop();
    });
    mEncodeThread = std::thread([this] {
        pthread_setname_np(pthread_self(), "ThreadWorkerEnc");
        EncodeLoop();
    });
}

void WebSocketChannelThreadAsyncImp::DecodeLoop() {
    IO::MemoryStream stream(static_cast<std::size_t>(mDefaultReceiveBufferLength));
    IO::BinaryReader reader(stream);
    while (auto data = mDecodeQueue.Take()) {
        // The try sits inside the loop, so an array that fails to decode is logged and dropped
        // while the next is still handled.
        try {
            stream.Reset();
            stream.WriteBytes(data->data(), data->size());
            // Rewinds after the write, so that the decoder starts at the array's first byte.
            stream.SetPosition(0);
            IPackage* package = nullptr;
            {
                NetWorkProfiler::ReceiveDecodeTimeScope scope(false);
                package = mDecoderAsyncHandler->DecodeSync(reader);
            }
            // Queued even when the decoder gives null, so the array still gets back to the caller.
            mDecodedQueue.Enqueue({package, std::move(*data)});
        } catch (const std::exception& e) {
            Engine::Console::LogException(e);
        } catch (...) {
            Engine::Console::LogError("A decoder raised a foreign exception.");
        }
    }
}

void WebSocketChannelThreadAsyncImp::EncodeLoop() {
    IO::MemoryStream stream(static_cast<std::size_t>(mDefaultSendBufferLength));
    IO::BinaryWriter writer(stream);
    // Here the try surrounds the loop: the first failure to encode or send ends the thread, and
    // packages still queued wait for Release.
    try {
        while (auto package = mEncodeQueue.Take()) {
            std::unique_lock encoding(mEncodingLock);
            if (!*package) continue;
            stream.Reset();
            {
                NetWorkProfiler::SendEncodeTimeScope scope(false);
                mEncodeAsyncHandler->EncodeSync(package->Get(), writer);
            }
            // Unlocked before sending, so a slow socket cannot hold up HoldEncoding; the stream
            // belongs to this thread alone.
            encoding.unlock();
            mWebSocket->Send(stream.Bytes());
            mSendFinishedPackages.Enqueue(*package);
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(mErrorLock);
        mThreadWorkerLastSendException = e.what();
    } catch (...) {
        std::lock_guard lock(mErrorLock);
        mThreadWorkerLastSendException = "An encoder raised a foreign exception.";
    }
}

// Joins before draining, so no worker still touches the queues. It must not run on either worker,
// which would then join itself. A second call, such as the destructor's, returns at once.
void WebSocketChannelThreadAsyncImp::Release(const std::function<void(const RecordHandle<IPackage>&)>& drop) {
    if (mReleased) return;
    mReleased = true;
    Stop();
    if (mDecodeThread.joinable()) mDecodeThread.join();
    if (mEncodeThread.joinable()) mEncodeThread.join();
    const auto give = [&](const RecordHandle<IPackage>& package) {
        // An invalid handle means the package was already given back, so it is skipped.
        if (!package) return;
        if (drop) {
            drop(package);
        } else {
            ReferencePool::Release(package.Get());
        }
    };
    while (auto package = mEncodeQueue.TryTake()) give(*package);
    while (auto package = mSendFinishedPackages.TryDequeue()) give(*package);
    // Decoded but never published: received packages, never cached.
    while (auto decoded = mDecodedQueue.TryDequeue()) {
        if (decoded->first) ReferencePool::Release(decoded->first);
    }
    std::lock_guard lock(mErrorLock);
    mThreadWorkerLastSendException.reset();
}

// Adding is closed before the drain, or an array added in between would survive it. Encode handles
// stay queued, since Release has to give them back.
void WebSocketChannelThreadAsyncImp::Stop() {
    mDecodeQueue.CompleteAdding();
    while (mDecodeQueue.TryTake()) {
    }
    mEncodeQueue.CompleteAdding();
}

void WebSocketChannelThreadAsyncImp::AddToDecodeQueue(std::vector<std::uint8_t> data) { mDecodeQueue.Add(std::move(data)); }

std::optional<WebSocketChannelThreadAsyncImp::Decoded> WebSocketChannelThreadAsyncImp::TryGetDecodedPackage() {
    return mDecodedQueue.TryDequeue();
}

void WebSocketChannelThreadAsyncImp::AddToSendQueue(RecordHandle<IPackage> packageToSend) {
    mEncodeQueue.Add(std::move(packageToSend));
}

std::optional<std::string> WebSocketChannelThreadAsyncImp::GetLastSendError() {
    std::lock_guard lock(mErrorLock);
    // Reading clears the error: after one failure the first call returns its text and the next
    // returns nullopt.
    return std::exchange(mThreadWorkerLastSendException, std::nullopt);
}

std::optional<RecordHandle<IPackage>> WebSocketChannelThreadAsyncImp::TryGetTaskSendEndPackage() {
    return mSendFinishedPackages.TryDequeue();
}

}  // namespace Framework::Net

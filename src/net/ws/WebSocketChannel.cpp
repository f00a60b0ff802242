/*
 * Runs one WebSocket connection as a channel driven by Update and by the socket's handlers.
 * InternalConnect creates the client, and OnOpen, OnError, OnClose or the timeout in Update move
 * mSocketState on. Incoming bytes are decoded at once or queued for the next Update; outgoing
 * packages are queued and encoded by SendStep. Asynchronous coding runs either as a resumable pass
 * on the main thread or in workers. Sent packages are released unless the cache still holds them,
 * and continuations check mAlive before touching the channel.
 */
#include "net/ws/WebSocketChannel.h"

#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/ws/WebSocketSettings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"

namespace Framework::Net {

namespace {

// Runs `resume` on the main thread once `completion` is done: at once when
// it completes there.
template <class T, class F>
void ResumeOnMainThread(const Completion<T>& completion, F resume) {
    completion.OnCompleted([resume = std::move(resume)](const Completion<T>&) mutable {
        if (Engine::IsMainThread()) {
            resume();
        } else {
            Engine::PostToMainThread(std::move(resume));
        }
    });
}

}  // namespace

WebSocketChannel::WebSocketChannel(std::string name)
    : NetChannelBase(std::move(name)), mEventManager(FrameworkManager::GetManager<Event::IEventManager>()) {}

WebSocketChannel::~WebSocketChannel() {
    if (mAlive) Destroy();
}

void WebSocketChannel::Connect(const ConnectOptionList& option) {
    if (option.empty()) throw ArgumentException("The connect option list is empty.");
    auto first = std::dynamic_pointer_cast<WebSocketConnectOption>(option.front());
    if (!first) throw FrameworkException("WebSocketConnectOption is invalid.");
    mWebSocketConnectOption = first;
    mReConnected = false;
    InternalConnect(first);
}

void WebSocketChannel::ReConnect() {
    if (mSocketState == WebSocketState::Connected && mWebSocket) return;
    mReConnected = true;
    InternalConnect(mWebSocketConnectOption);
}

void WebSocketChannel::InternalConnect(const std::shared_ptr<WebSocketConnectOption>& option) {
    if (!option) throw FrameworkException("WebSocketConnectOption is invalid.");
    // An attempt in progress, an open socket or one still closing makes this call do nothing, so
    // the channel has one client at a time.
    if (mSocketState == WebSocketState::Connecting || mSocketState == WebSocketState::Connected ||
        mSocketState == WebSocketState::Closing || mWebSocket) {
        return;
    }
    mConnectTimeoutTimer = 0;
    mConnectTimeout = option->ConnectTimeout();
    mSocketState = WebSocketState::Connecting;
    mCloseWhenOpen = false;
    mWebSocket = MakeWebSocketClient(option->Url());
    mWebSocket->SetBinaryType("arraybuffer");
    const Sockets::WebSocketClient* socket = mWebSocket.get();
    const std::weak_ptr<bool> alive = mAlive;
    // Each handler names its socket: notifications of an earlier one are
    // ignored.
    mWebSocket->SetHandlers({
        [this, alive, socket] {
            if (!alive.expired()) OnOpen(socket);
        },
        [this, alive, socket](std::uint16_t code, const std::string& reason) {
            if (!alive.expired()) OnClose(socket, code, reason);
        },
        [this, alive, socket](const std::string& message) {
            if (!alive.expired()) OnError(socket, message);
        },
        [this, alive, socket](bool binary, std::vector<std::uint8_t> data) {
            if (!alive.expired()) OnMessage(socket, binary, std::move(data));
        },
    });
    // A source left from an earlier attempt is stopped before the new one replaces it, so that
    // attempt cannot go on connecting.
    if (mCancellationTokenSource) mCancellationTokenSource->request_stop();
    mCancellationTokenSource.emplace();
    mWebSocket->Connect(mCancellationTokenSource->get_token());
    if (option->UseThreadAsync()) {
        // Workers are tied to one socket, so a reconnect retires the old ones and starts a fresh
        // set on the new client.
        ReleaseWorkers();
        mThreadAsyncImp = std::make_unique<WebSocketChannelThreadAsyncImp>(
            mWebSocket, mDecoderAsyncHandler, mEncodeAsyncHandler, DefaultReceiveBufferLength, DefaultSendBufferLength);
        mThreadAsyncImp->Initialize();
    }
}

void WebSocketChannel::OnOpen(const Sockets::WebSocketClient* socket) {
    if (socket != mWebSocket.get()) return;
    mCancellationTokenSource.reset();
    if (mCloseWhenOpen) {
        // Close() came while connecting: this socket is not kept.
        mCloseWhenOpen = false;
        mWebSocket->Close(1000, {});
        DropSocket();
        mSocketState = WebSocketState::None;
        return;
    }
    // Bytes and packages left from the previous connection are discarded before the state becomes
    // Connected, so none of them is decoded or sent on the new one.
    DropReceiveBytes();
    DropSendPackages();
    mSocketState = WebSocketState::Connected;
    mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, std::nullopt, mReConnected));
}

// A failure is published as a closed event when the connection had been open, and as a connected
// event carrying the error when it had not.
void WebSocketChannel::OnError(const Sockets::WebSocketClient* socket, const std::string& message) {
    if (socket != mWebSocket.get()) return;
    mCancellationTokenSource.reset();
    if (mWebSocket && (mSocketState == WebSocketState::Connected || mSocketState == WebSocketState::Closing)) {
        mSocketState = WebSocketState::None;
        mEventManager->Publish(this, NetChannelClosedEventArgs::Create(mName, message));
    } else if (mSocketState != WebSocketState::Connected) {
        mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, message, false));
    }
    mSocketState = WebSocketState::None;
    DropSocket();
    mReceiveStream.Reset();
}

void WebSocketChannel::OnClose(const Sockets::WebSocketClient* socket, std::uint16_t code, const std::string& reason) {
    if (socket != mWebSocket.get()) return;
    mLoginStatus = LoginStatus::None;
    if (mWebSocket && (mSocketState == WebSocketState::Connected || mSocketState == WebSocketState::Closing)) {
        mSocketState = WebSocketState::Closed;
        std::optional<std::string> error;
        // Code 1000 is the normal closure and leaves the error empty; a code such as 1006 passes
        // `reason` on.
        if (code != 1000) error = reason;
        mEventManager->Publish(this, NetChannelClosedEventArgs::Create(mName, std::move(error)));
    }
    mSocketState = WebSocketState::None;
    DropSocket();
    mReceiveStream.Reset();
}

void WebSocketChannel::OnMessage(const Sockets::WebSocketClient* socket, bool binary, std::vector<std::uint8_t> data) {
    if (socket != mWebSocket.get()) return;
    if (!binary) throw FrameworkException("Only support binary.");
    // The synchronous decoder wins when both are set. Its package is delivered inside this call,
    // while bytes for the asynchronous one wait for Update.
    if (mDecoderHandler != nullptr) {
        mReceiveStream.Reset();
        mReceiveStream.WriteBytes(data.data(), data.size());
        mReceiveStream.SetPosition(0);
        Deliver(mDecoderHandler->Decode(mReceiveStreamReader));
        return;
    }
    if (mDecoderAsyncHandler != nullptr) {
        if (data.empty()) return;
        auto buffer = mBuffers.Take(data.size());
        std::copy(data.begin(), data.end(), buffer.begin());
        mReceiveBytes.push_back(std::move(buffer));
        return;
    }
    throw FrameworkException("DecoderHandler is invalid.");
}

// Hands a decoded package on in a fixed order: post-processing, which can stop it by returning
// false, then the waiting handle, the cache and last the event.
void WebSocketChannel::Deliver(IPackage* package) {
    if (package == nullptr) return;
    if (mReceivePostProcessingHandler != nullptr && !mReceivePostProcessingHandler->PostProcessing(this, package)) return;
    if (const auto waiting = mNetHandles.find(package->CSerialId()); waiting != mNetHandles.end()) {
        // The handle is copied and its entry erased before SetResult, so a callback that sends
        // with the same serial id gets a new entry.
        const auto handle = waiting->second;
        mNetHandles.erase(waiting);
        if (handle.IsValid()) handle->SetResult(package->Body(), std::nullopt);
    }
    {
        // The encode thread may be encoding a package the answer prunes.
        std::unique_lock<std::mutex> encoding;
        // The lock ends with this block, so event handlers do not hold up the encode thread;
        // without workers it stays empty.
        if (mThreadAsyncImp) encoding = mThreadAsyncImp->HoldEncoding();
        RemoveCachePackage(package);
    }
    mEventManager->PublishNow(this, NetChannelReceivePushMsgEventArgs::Create(mName, package));
}

void WebSocketChannel::Update(float elapseSeconds, float) {
    JoinStoppedWorkers();
    if (mWebSocket && mSocketState == WebSocketState::Connecting) {
        // Elapsed time adds up per update: a timeout of 5 with steps of 0.5 is reached on the
        // tenth.
        mConnectTimeoutTimer += elapseSeconds;
        if (mConnectTimeoutTimer >= mConnectTimeout) {
            mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, std::string("WebSocket connect timeout"), false));
            // Stopping the token abandons the connect and closes its socket.
            if (mCancellationTokenSource) mCancellationTokenSource->request_stop();
            mCancellationTokenSource.reset();
            mSocketState = WebSocketState::None;
            DropSocket();
            mReceiveStream.Reset();
            mCloseWhenOpen = false;
            return;
        }
    }
    // ReceivePass works without a connected socket, so bytes that arrived before a close can still
    // be delivered; sending below needs the connection.
    if (mWebSocketConnectOption && mDecoderAsyncHandler != nullptr) {
        if (mWebSocketConnectOption->UseThreadAsync()) {
            WorkerDecodeStep();
        } else {
            ReceivePass();
        }
    }
    if (mWebSocket && mSocketState == WebSocketState::Connected) SendStep();
}

void WebSocketChannel::SendStep() {
    // A non-empty stream means a pass has not finished with it. Each pass resets the stream at its
    // end to let the next one in.
    if (mSendStream.Length() != 0 || mSendPassRunning || mSendPackages.empty()) return;
    if (mEncodeHandler != nullptr) {
        SyncSendPass();
    } else if (mEncodeAsyncHandler != nullptr) {
        if (mWebSocketConnectOption && mWebSocketConnectOption->UseThreadAsync()) {
            WorkerSendStep();
        } else {
            AsyncSendPass();
        }
    }
}

// Encodes and sends the whole queue in this call. Each package is taken off first and, on success
// and failure alike, released at the end of its turn unless the cache keeps it.
void WebSocketChannel::SyncSendPass() {
    while (!mSendPackages.empty()) {
        const RecordHandle<IPackage> queued = std::move(mSendPackages.front());
        mSendPackages.pop_front();
        if (!queued) continue;
        IPackage* package = queued.Get();
        try {
            mSendStream.Reset();
            if (mEncodeHandler == nullptr) throw FrameworkException("EncodeHandler is invalid.");
            mEncodeHandler->Encode(package, mSendStreamWriter);
            if (mWebSocket) mWebSocket->Send(mSendStream.Bytes());
        } catch (const std::exception&) {
            Close();
        }
        ReleaseUnlessCached(package);
    }
    mSendStream.Reset();
}

// Works through the queue until an encoder does not finish at once. It then returns with
// mSendPassRunning still true, which keeps SendStep out while the encoder uses the shared stream;
// the continuation sends the bytes and calls this method again for the rest.
void WebSocketChannel::AsyncSendPass() {
    mSendPassRunning = true;
    while (!mSendPackages.empty()) {
        const RecordHandle<IPackage> queued = std::move(mSendPackages.front());
        mSendPackages.pop_front();
        if (!queued) continue;
        IPackage* package = queued.Get();
        mSendStream.Reset();
        std::optional<Completion<void>> encoded;
        try {
            if (mEncodeAsyncHandler == nullptr) throw FrameworkException("EncodeHandler is invalid.");
            encoded = mEncodeAsyncHandler->Encode(package, mSendStreamWriter).GetCompletion();
        } catch (const std::exception&) {
            Close();
            ReleaseUnlessCached(package);
            continue;
        }
        const auto finish = [this, queued](const Completion<void>& completion) {
            if (completion.HasError()) {
                Close();
            } else if (mWebSocket) {
                mWebSocket->Send(mSendStream.Bytes());
            }
            // An answer may have pruned it from the cache meanwhile.
            if (queued) ReleaseUnlessCached(queued.Get());
        };
        if (!encoded->IsDone()) {
            // The pass waits, holding the send stream, and resumes here.
            ResumeOnMainThread(*encoded, [this, alive = std::weak_ptr<bool>(mAlive), queued, finish, done = *encoded] {
                // With the channel gone there is no cache to ask, so the package goes straight
                // back to the pool.
                if (alive.expired()) {
                    if (queued) ReferencePool::Release(queued.Get());
                    return;
                }
                finish(done);
                AsyncSendPass();
            });
            return;
        }
        finish(*encoded);
    }
    mSendStream.Reset();
    mSendPassRunning = false;
}

// Decodes queued messages one at a time, since they share mReceiveStream. A decoder that does not
// finish at once suspends the pass with the flag set. Its continuation goes on only after a
// successful delivery; otherwise the next Update starts with the following message.
void WebSocketChannel::ReceivePass() {
    if (mReceivePassRunning) return;
    mReceivePassRunning = true;
    while (!mReceiveBytes.empty()) {
        auto buffer = std::move(mReceiveBytes.front());
        mReceiveBytes.pop_front();
        if (buffer.empty()) continue;
        mReceiveStream.Reset();
        mReceiveStream.WriteBytes(buffer.data(), buffer.size());
        mReceiveStream.SetPosition(0);
        std::optional<Completion<IPackage*>> decoded;
        try {
            decoded = mDecoderAsyncHandler->Decode(mReceiveStreamReader).GetCompletion();
        } catch (const std::exception& e) {
            // The pass ends; what is left waits for the next one.
            mBuffers.Return(std::move(buffer));
            mReceivePassRunning = false;
            Log::Exception(e);
            return;
        }
        // Returns false when reading the result or delivering it threw, which ends the pass but
        // not the channel.
        const auto finish = [this](const Completion<IPackage*>& completion) -> bool {
            try {
                Deliver(completion.Result());
                return true;
            } catch (const std::exception& e) {
                Log::Exception(e);
                return false;
            }
        };
        if (!decoded->IsDone()) {
            // Shared, so copies of the continuation refer to one array instead of duplicating it.
            auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(buffer));
            ResumeOnMainThread(*decoded, [this, alive = std::weak_ptr<bool>(mAlive), finish, shared, done = *decoded] {
                if (alive.expired()) return;
                const bool ok = finish(done);
                mBuffers.Return(std::move(*shared));
                mReceivePassRunning = false;
                if (ok) ReceivePass();
            });
            return;
        }
        const bool ok = finish(*decoded);
        mBuffers.Return(std::move(buffer));
        if (!ok) break;
    }
    mReceivePassRunning = false;
}

void WebSocketChannel::WorkerDecodeStep() {
    if (!mThreadAsyncImp) return;
    PublishDecoded();
    // mThreadAsyncImp is tested again after each delivery because a handler may call Close, which
    // moves the workers away in the middle of this loop.
    while (!mReceiveBytes.empty() && mThreadAsyncImp) {
        auto buffer = std::move(mReceiveBytes.front());
        mReceiveBytes.pop_front();
        PublishDecoded();
        if (!buffer.empty() && mThreadAsyncImp) mThreadAsyncImp->AddToDecodeQueue(std::move(buffer));
    }
}

void WebSocketChannel::PublishDecoded() {
    while (mThreadAsyncImp) {
        auto decoded = mThreadAsyncImp->TryGetDecodedPackage();
        if (!decoded) return;
        auto buffer = std::move(decoded->second);
        Deliver(decoded->first);
        mBuffers.Return(std::move(buffer));
    }
}

void WebSocketChannel::WorkerSendStep() {
    // A false result also means that mThreadAsyncImp is set, which AddToSendQueue below relies on.
    // Checking again after each package stops the loop at the first send error.
    if (SendErrorCheck()) return;
    while (!mSendPackages.empty()) {
        RecordHandle<IPackage> queued = std::move(mSendPackages.front());
        mSendPackages.pop_front();
        if (queued) mThreadAsyncImp->AddToSendQueue(std::move(queued));
        if (SendErrorCheck()) return;
    }
}

// Collects what the workers left. An error closes the channel and stops sending; otherwise
// packages they are done with are released here, on the calling thread rather than theirs.
bool WebSocketChannel::SendErrorCheck() {
    if (!mThreadAsyncImp) return true;
    if (auto error = mThreadAsyncImp->GetLastSendError()) {
        Engine::Console::LogError(*error);
        Close();
        return true;
    }
    while (auto package = mThreadAsyncImp->TryGetTaskSendEndPackage()) {
        if (*package) ReleaseUnlessCached(package->Get());
    }
    return false;
}

void WebSocketChannel::Send(const std::any& message) {
    if (mSendPreProcesHandler == nullptr) return;
    IPackage* package = mSendPreProcesHandler->Proces(this, message);
    if (package == nullptr) return;
    if (!mWebSocket || mSocketState != WebSocketState::Connected) {
        ReferencePool::Release(package);
        return;
    }
    // Cached before it is queued, so that the release after sending can find it in the cache and
    // leave it alive.
    CachePackage(package);
    mSendPackages.emplace_back(package);
}

// Null means nothing was queued: no handler, no package or no open connection. Otherwise Deliver
// completes the handle when a package with the same serial id arrives, or Destroy completes it
// with an error.
INetHandle* WebSocketChannel::SendWithHandle(const std::any& message) {
    if (mSendPreProcesHandler == nullptr) return nullptr;
    IPackage* package = mSendPreProcesHandler->Proces(this, message);
    if (package == nullptr) return nullptr;
    if (!mWebSocket || mSocketState != WebSocketState::Connected) {
        ReferencePool::Release(package);
        return nullptr;
    }
    CachePackage(package);
    mSendPackages.emplace_back(package);
    auto& slot = mNetHandles[package->CSerialId()];
    // Two sends with one serial id share a handle while the first is still valid.
    if (!slot.IsValid()) slot = RecordHandle<NetHandle>(NetHandle::Create());
    return slot.Get();
}

void WebSocketChannel::Send(IPackage* package) {
    if (mWebSocket && mSocketState == WebSocketState::Connected) mSendPackages.emplace_back(package);
}

// An open socket starts closing and OnClose finishes the job; a connecting one is only marked, and
// OnOpen drops it. Workers are told to stop in either case.
void WebSocketChannel::Close() {
    ReleaseWorkers();
    if (mWebSocket && mSocketState == WebSocketState::Connected) {
        mSocketState = WebSocketState::Closing;
        mWebSocket->Close(1000, {});
    } else if (mWebSocket && mSocketState == WebSocketState::Connecting) {
        mCloseWhenOpen = true;
    }
}

void WebSocketChannel::Destroy() {
    if (!mAlive) return;
    // With the handlers gone, no OnOpen will act on mCloseWhenOpen, so a socket that is still
    // connecting is closed directly below.
    if (mWebSocket) mWebSocket->ClearHandlers();
    Close();
    if (mWebSocket && mSocketState != WebSocketState::Closing) {
        mSocketState = WebSocketState::Closing;
        mWebSocket->Close(1000, {});
    }
    if (mCancellationTokenSource) mCancellationTokenSource->request_stop();
    mCancellationTokenSource.reset();
    // What waits for sending or decoding goes back to the pool before the
    // base lets the cache go, so nothing is released twice.
    JoinStoppedWorkers();
    DropSendPackages();
    DropReceiveBytes();
    NetChannelBase::Destroy();
    // Moved out first, so a callback cannot change the map being walked.
    auto handles = std::move(mNetHandles);
    mNetHandles.clear();
    for (auto& [serial, handle] : handles) {
        if (handle.IsValid()) handle->SetResult(std::any(), std::string("Channel is destroyed."));
    }
    mWebSocket.reset();
    mWebSocketConnectOption.reset();
    mReceiveStream.Reset();
    mSendStream.Reset();
    // From here on, continuations and handlers still in flight find the channel expired. A second
    // Destroy returns at once, and the destructor skips it.
    mAlive.reset();
}

void WebSocketChannel::DropSocket() {
    if (mWebSocket) mWebSocket->ClearHandlers();
    mWebSocket.reset();
}

// Stops without joining, because Close can lead here from inside a loop that is using the workers.
// They are parked until the next Update or Destroy calls JoinStoppedWorkers.
void WebSocketChannel::ReleaseWorkers() {
    if (!mThreadAsyncImp) return;
    mThreadAsyncImp->Stop();
    mStoppedWorkers.push_back(std::move(mThreadAsyncImp));
}

// Release passes back packages the workers still held. The list is moved to a local first, so
// workers stopped meanwhile go into an empty one.
void WebSocketChannel::JoinStoppedWorkers() {
    auto stopped = std::move(mStoppedWorkers);
    mStoppedWorkers.clear();
    for (auto& workers : stopped) {
        workers->Release([this](const RecordHandle<IPackage>& package) {
            if (package) ReleaseUnlessCached(package.Get());
        });
    }
}

void WebSocketChannel::DropSendPackages() {
    auto packages = std::move(mSendPackages);
    mSendPackages.clear();
    for (const auto& package : packages) {
        if (package) ReleaseUnlessCached(package.Get());
    }
}

void WebSocketChannel::DropReceiveBytes() {
    while (!mReceiveBytes.empty()) {
        mBuffers.Return(std::move(mReceiveBytes.front()));
        mReceiveBytes.pop_front();
    }
}

}  // namespace Framework::Net

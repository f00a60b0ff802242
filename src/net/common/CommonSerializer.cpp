/*
 * Turns received bytes into packages and outgoing messages into bytes by calling the channel's
 * handlers. Both directions hold the link's mutex shared for the whole call, so they can run side
 * by side while Detach, which takes it exclusively, waits for them. After Detach they return
 * before touching the channel or a handler.
 */
#include "net/common/CommonSerializer.h"

#include "framework/io/MemoryStream.h"
#include "framework/reference/ReferencePool.h"

namespace Framework::Net {

CommonSerializer::CommonSerializer(std::shared_ptr<SerializerLink> link, INetChannel* channel, IDecoderAsyncHandler* decoderAsyncHandler,
                                   IEncodeAsyncHandler* encodeAsyncHandler,
                                   IReceivePostProcessingHandler* receivePostProcessingHandler,
                                   ISendPreProcesHandler* sendPreProcessHandler)
    : mLink(std::move(link)),
      _mChannel(channel),
      _mDecoderAsyncHandler(decoderAsyncHandler),
      _mEncodeAsyncHandler(encodeAsyncHandler),
      _mReceivePostProcessingHandler(receivePostProcessingHandler),
      _mSendPreProcessHandler(sendPreProcessHandler) {}

std::any CommonSerializer::Decode(StreamBuffer& buffer) {
    std::shared_lock lock(mLink->mMutex);
    // A typed null rather than an empty any, so that the result still holds an IPackage* for
    // whoever casts it.
    if (!mLink->mAttached) return static_cast<IPackage*>(nullptr);
    if (_mDecoderAsyncHandler == nullptr) throw FrameworkException("DecoderAsyncHandler is invalid.");
    IO::MemoryStream view(buffer.AsSpan());
    IO::BinaryReader reader(view);
    IPackage* package = _mDecoderAsyncHandler->DecodeSync(reader);
    // The hook is optional: without one, the decoded package is passed on as it is.
    if (package != nullptr && _mReceivePostProcessingHandler != nullptr &&
        !_mReceivePostProcessingHandler->PostProcessing(_mChannel, package)) {
        return static_cast<IPackage*>(nullptr);
    }
    return package;
}

bool CommonSerializer::Encode(IO::BinaryWriter& writer, const std::any& message) {
    std::shared_lock lock(mLink->mMutex);
    if (!mLink->mAttached) return false;
    // Both handlers are checked before the hook runs, so no package is produced that could not be
    // encoded.
    if (_mSendPreProcessHandler == nullptr) throw FrameworkException("SendPreProcesHandler is invalid.");
    if (_mEncodeAsyncHandler == nullptr) throw FrameworkException("EncodeAsyncHandler is invalid.");
    IPackage* package = _mSendPreProcessHandler->Proces(_mChannel, message);
    if (package == nullptr) return false;
    // The channel keeps no package once it is written.
    struct Release {
        // Releasing in a destructor returns the package even when EncodeSync throws.
        IPackage* package;
        ~Release() { ReferencePool::Release(package); }
    } release{package};
    _mEncodeAsyncHandler->EncodeSync(package, writer);
    return true;
}

}  // namespace Framework::Net

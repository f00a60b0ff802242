#pragma once

#include "net/channel/INetChannel.h"
#include "net/connection/ISerializer.h"

#include <memory>
#include <shared_mutex>

namespace Framework::Net {

// What a channel's serializers reach it through. A connection may still
// encode or decode on its own threads after the channel is destroyed;
// Detach waits for those in progress and turns later ones into no-ops, so
// neither the channel nor its handlers are touched once it returns.
class SerializerLink {
public:
    void Detach() {
        std::unique_lock lock(mMutex);
        mAttached = false;
    }

private:
    friend class CommonSerializer;
    std::shared_mutex mMutex;
    bool mAttached = true;
};

// Joins a common channel's connection to the handlers the channel had when
// its connect succeeded. Called on the sender thread (Encode) and where the
// connection delivers (Decode).
class CommonSerializer final : public ISerializer {
public:
    CommonSerializer(std::shared_ptr<SerializerLink> link, INetChannel* channel, IDecoderAsyncHandler* decoderAsyncHandler,
                     IEncodeAsyncHandler* encodeAsyncHandler,
                     IReceivePostProcessingHandler* receivePostProcessingHandler,
                     ISendPreProcesHandler* sendPreProcessHandler);

    // The package, or a null IPackage* when the post-processing hook
    // rejected it (the hook then owns it).
    std::any Decode(StreamBuffer& buffer) override;
    // The pre-processing hook's package, written by EncodeSync and released;
    // false when the hook gave none.
    bool Encode(IO::BinaryWriter& writer, const std::any& message) override;

private:
    std::shared_ptr<SerializerLink> mLink;
    INetChannel* _mChannel;
    IDecoderAsyncHandler* _mDecoderAsyncHandler;
    IEncodeAsyncHandler* _mEncodeAsyncHandler;
    IReceivePostProcessingHandler* _mReceivePostProcessingHandler;
    ISendPreProcesHandler* _mSendPreProcessHandler;
};

}  // namespace Framework::Net

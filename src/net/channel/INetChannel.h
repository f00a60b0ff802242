#pragma once

#include "net/channel/ConnectOptionBase.h"
#include "net/channel/IDecoderAsyncHandler.h"
#include "net/channel/IDecoderHandler.h"
#include "net/channel/IEncodeAsyncHandler.h"
#include "net/channel/IEncodeHandler.h"
#include "net/channel/IReceivePostProcessingHandler.h"
#include "net/channel/ISendPreProcesHandler.h"
#include "net/channel/LoginStatus.h"

#include <any>
#include <cstdint>
#include <string>

namespace Framework::Net {

class INetHandle;

// A named connection to a server over one transport, as the script modules
// drive it. The handlers are the script modules' own and must outlive the
// channel's use of them; each Add replaces its slot.
class INetChannel {
public:
    virtual ~INetChannel() = default;

    virtual const std::string& Name() const = 0;
    virtual void Connect(const ConnectOptionList& option) = 0;
    virtual void ReConnect() = 0;
    virtual void SetLoginStatus(LoginStatus status) = 0;
    virtual void Send(const std::any& package) = 0;
    virtual INetHandle* SendWithHandle(const std::any& package) = 0;
    virtual void Close() = 0;
    virtual void AddEncoderHandler(IEncodeHandler* handler) = 0;
    virtual void AddDecoderHandler(IDecoderHandler* handler) = 0;
    virtual void AddEncoderAsyncHandler(IEncodeAsyncHandler* handler) = 0;
    virtual void AddDecoderAsyncHandler(IDecoderAsyncHandler* handler) = 0;
    virtual void AddReceivePostProcessingHandler(IReceivePostProcessingHandler* handler) = 0;
    virtual void AddSendPreProcesHandler(ISendPreProcesHandler* handler) = 0;
    virtual void AddReceiveMessageDictionary(std::uint32_t sendMsgId, std::uint32_t receiveMsgId) = 0;
    virtual void ReSendNoResponseMessage() = 0;
    virtual void CacheReSendPackage(std::uint32_t sendMsgId, const std::any& package) = 0;
    virtual void RemoveWaitMessage(std::uint32_t msgId) = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Destroy() = 0;
};

}  // namespace Framework::Net

#pragma once

#include "framework/base/Object.h"
#include "net/channel/INetChannel.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework::Net {

// What every channel shares: the handler slots, the login status with the
// package cache it re-sends, and the script modules' resend bookkeeping.
// Main thread only.
class NetChannelBase : public Object, public INetChannel {
public:
    explicit NetChannelBase(std::string name);
    ~NetChannelBase() override;

    using INetChannel::Send;

    const std::string& Name() const override { return mName; }
    void SetLoginStatus(LoginStatus status) override;
    void AddEncoderHandler(IEncodeHandler* handler) override { mEncodeHandler = handler; }
    void AddDecoderHandler(IDecoderHandler* handler) override { mDecoderHandler = handler; }
    void AddEncoderAsyncHandler(IEncodeAsyncHandler* handler) override { mEncodeAsyncHandler = handler; }
    void AddDecoderAsyncHandler(IDecoderAsyncHandler* handler) override { mDecoderAsyncHandler = handler; }
    void AddReceivePostProcessingHandler(IReceivePostProcessingHandler* handler) override {
        mReceivePostProcessingHandler = handler;
    }
    void AddSendPreProcesHandler(ISendPreProcesHandler* handler) override { mSendPreProcesHandler = handler; }
    void AddReceiveMessageDictionary(std::uint32_t sendMsgId, std::uint32_t receiveMsgId) override;
    void ReSendNoResponseMessage() override;
    void CacheReSendPackage(std::uint32_t sendMsgId, const std::any& package) override;
    void RemoveWaitMessage(std::uint32_t msgId) override;
    void Destroy() override;

    void ReSendTimeoutMessage(std::uint32_t receiveMsgId);

    LoginStatus GetLoginStatus() const noexcept { return mLoginStatus; }

protected:
    // Puts an already made package on the way to the socket.
    virtual void Send(IPackage* package) = 0;

    // Kept only while OnLine.
    void CachePackage(IPackage* package);
    bool ContainPackage(const IPackage* package) const;
    // Releases every cached package whose CSerialId is at most the received
    // one's.
    void RemoveCachePackage(const IPackage* received);
    // Releases the package unless the cache holds it.
    void ReleaseUnlessCached(IPackage* package);

    IDecoderHandler* mDecoderHandler = nullptr;
    IEncodeHandler* mEncodeHandler = nullptr;
    IDecoderAsyncHandler* mDecoderAsyncHandler = nullptr;
    IEncodeAsyncHandler* mEncodeAsyncHandler = nullptr;
    IReceivePostProcessingHandler* mReceivePostProcessingHandler = nullptr;
    ISendPreProcesHandler* mSendPreProcesHandler = nullptr;
    LoginStatus mLoginStatus = LoginStatus::None;
    std::list<IPackage*> mCachePackages;
    std::string mName;

    std::unordered_map<std::uint32_t, std::uint32_t> _mWaitReceiveDic;
    // Insertion order is the order ReSendNoResponseMessage sends in.
    std::list<std::pair<std::uint32_t, std::any>> _mWaitReSendMessageDic;
    std::unordered_map<std::uint32_t, std::list<std::pair<std::uint32_t, std::any>>::iterator> _mWaitReSendIndex;
    std::vector<std::any> _mPendingSendMessageList;
    std::unordered_map<std::uint32_t, float> _mWaitMessageTimeoutDic;
    std::vector<std::uint32_t> _mTimeoutReSendMessage;
    std::unordered_map<std::uint32_t, std::uint16_t> _mTimeOutReSendCountDic;

private:
    void ReleaseCache();
};

}  // namespace Framework::Net

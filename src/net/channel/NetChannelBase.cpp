/*
 * Keeps two separate stores of what may have to be sent again. mCachePackages holds finished
 * packages, re-sent when the status turns OnLine and released once a received serial covers them.
 * The waiting store holds message objects under the id of the response they expect, as a list for
 * order and a map of list iterators for lookup, and the two must change together. Actual sending
 * is left to the derived channel's Send overloads.
 */
#include "net/channel/NetChannelBase.h"

#include "framework/reference/ReferencePool.h"

#include <algorithm>

namespace Framework::Net {

NetChannelBase::NetChannelBase(std::string name) : mName(std::move(name)) {}

NetChannelBase::~NetChannelBase() { ReleaseCache(); }

void NetChannelBase::SetLoginStatus(LoginStatus status) {
    // Setting OnLine twice sends the cache only once.
    if (status == mLoginStatus) return;
    mLoginStatus = status;
    if (status != LoginStatus::OnLine) return;
    // Send may prune the cache, so walk a copy.
    const std::vector<IPackage*> cached(mCachePackages.begin(), mCachePackages.end());
    for (IPackage* package : cached) Send(package);
}

void NetChannelBase::AddReceiveMessageDictionary(std::uint32_t sendMsgId, std::uint32_t receiveMsgId) {
    // The first pairing for a sendMsgId stays; later ones are ignored.
    _mWaitReceiveDic.try_emplace(sendMsgId, receiveMsgId);
}

void NetChannelBase::CacheReSendPackage(std::uint32_t sendMsgId, const std::any& package) {
    const auto expected = _mWaitReceiveDic.find(sendMsgId);
    // A message with no registered response is not stored, as nothing could later remove it by id.
    if (expected == _mWaitReceiveDic.end()) return;
    const std::uint32_t responseId = expected->second;
    if (const auto stored = _mWaitReSendIndex.find(responseId); stored != _mWaitReSendIndex.end()) {
        // A newer message for the same response replaces the older one but keeps its place in the
        // order. With 10 paired to 11, caching 10 twice leaves one entry, under 11.
        stored->second->second = package;
        return;
    }
    _mWaitReSendMessageDic.emplace_back(responseId, package);
    // List iterators survive insertions and the erasure of other entries, so the map can hold
    // them.
    _mWaitReSendIndex.emplace(responseId, std::prev(_mWaitReSendMessageDic.end()));
}

// Takes the response's id, not the id of the sent message.
void NetChannelBase::RemoveWaitMessage(std::uint32_t msgId) {
    const auto stored = _mWaitReSendIndex.find(msgId);
    if (stored == _mWaitReSendIndex.end()) return;
    _mWaitReSendMessageDic.erase(stored->second);
    _mWaitReSendIndex.erase(stored);
}

void NetChannelBase::ReSendNoResponseMessage() {
    for (auto& [id, message] : _mWaitReSendMessageDic) _mPendingSendMessageList.push_back(std::move(message));
    // The messages leave the waiting store before they are sent, so one waits again only if it is
    // cached anew.
    _mWaitReSendMessageDic.clear();
    _mWaitReSendIndex.clear();
    // A Send that re-enters and stores again must not see this walk's list.
    std::vector<std::any> pending;
    pending.swap(_mPendingSendMessageList);
    for (const auto& message : pending) Send(message);
}

void NetChannelBase::ReSendTimeoutMessage(std::uint32_t receiveMsgId) {
    const auto stored = _mWaitReSendIndex.find(receiveMsgId);
    if (stored == _mWaitReSendIndex.end()) return;
    // Copied because Send may change the waiting store; the entry itself stays there.
    const std::any message = stored->second->second;
    Send(message);
}

void NetChannelBase::CachePackage(IPackage* package) {
    if (mLoginStatus != LoginStatus::OnLine || package == nullptr) return;
    mCachePackages.push_back(package);
}

bool NetChannelBase::ContainPackage(const IPackage* package) const {
    return std::find(mCachePackages.begin(), mCachePackages.end(), package) != mCachePackages.end();
}

void NetChannelBase::RemoveCachePackage(const IPackage* received) {
    if (received == nullptr) return;
    const std::uint32_t serial = received->CSerialId();
    for (auto it = mCachePackages.begin(); it != mCachePackages.end();) {
        // An answer covers all earlier serials: receiving 7 releases 5, 6 and 7 but keeps 8.
        if ((*it)->CSerialId() <= serial) {
            IPackage* package = *it;
            it = mCachePackages.erase(it);
            // The received package may itself be in the cache; it is taken out but left for the
            // caller to release.
            if (package != received) ReferencePool::Release(package);
        } else {
            ++it;
        }
    }
}

void NetChannelBase::ReleaseUnlessCached(IPackage* package) {
    if (package != nullptr && !ContainPackage(package)) ReferencePool::Release(package);
}

void NetChannelBase::Destroy() {
    mName.clear();
    mEncodeHandler = nullptr;
    mDecoderHandler = nullptr;
    mReceivePostProcessingHandler = nullptr;
    mSendPreProcesHandler = nullptr;
    mLoginStatus = LoginStatus::None;
    ReleaseCache();
}

void NetChannelBase::ReleaseCache() {
    std::list<IPackage*> cached;
    // The member list is emptied before anything is released, so the destructor finds nothing left
    // after Destroy.
    cached.swap(mCachePackages);
    for (IPackage* package : cached) ReferencePool::Release(package);
}

}  // namespace Framework::Net

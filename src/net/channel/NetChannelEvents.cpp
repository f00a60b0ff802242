/*
 * Fills and resets the three pooled event records of a channel. Each factory acquires a record
 * from the reference pool, moves the strings in and returns it; Clear undoes this so that a reused
 * record carries no old data. Only the push message record owns another pooled object, which its
 * Clear hands back.
 */
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"

namespace Framework::Net {

NetChannelConnectedEventArgs* NetChannelConnectedEventArgs::Build(std::string channelName,
                                                                  std::optional<std::string> error,
                                                                  bool isReConnected) {
    auto* e = ReferencePool::Acquire<NetChannelConnectedEventArgs>();
    e->mChannelName = std::move(channelName);
    e->mError = std::move(error);
    e->mIsReConnected = isReConnected;
    return e;
}

void NetChannelConnectedEventArgs::Clear() {
    mChannelName.clear();
    // Reset rather than set to an empty string, because a present error, even an empty one, means
    // failure.
    mError.reset();
    mIsReConnected = false;
}

NetChannelClosedEventArgs* NetChannelClosedEventArgs::Create(std::string channelName,
                                                             std::optional<std::string> error) {
    auto* e = ReferencePool::Acquire<NetChannelClosedEventArgs>();
    e->mChannelName = std::move(channelName);
    e->mError = std::move(error);
    return e;
}

void NetChannelClosedEventArgs::Clear() {
    mChannelName.clear();
    mError.reset();
}

NetChannelReceivePushMsgEventArgs* NetChannelReceivePushMsgEventArgs::Create(std::string channelName,
                                                                             IPackage* package) {
    auto* e = ReferencePool::Acquire<NetChannelReceivePushMsgEventArgs>();
    e->mChannelName = std::move(channelName);
    // Ownership passes to the record here, so the caller must not release the package afterwards.
    e->mPackage = package;
    return e;
}

void NetChannelReceivePushMsgEventArgs::Clear() {
    mChannelName.clear();
    // The field is nulled before the release, so clearing twice releases the package once; a
    // record without a package is fine.
    if (IPackage* package = std::exchange(mPackage, nullptr)) ReferencePool::Release(package);
}

}  // namespace Framework::Net

#pragma once

#include "net/channel/NetChannelBase.h"

#include <any>
#include <string>
#include <vector>

namespace Framework::Testing {

// A channel with no transport: it records what the base hands to its
// protected package Send and to the message Send, and opens the base's
// protected cache operations to the tests.
class RecordingChannel final : public Net::NetChannelBase {
public:
    explicit RecordingChannel(std::string name = "recording") : NetChannelBase(std::move(name)) {}

    void Connect(const Net::ConnectOptionList&) override {}
    void ReConnect() override {}
    void Send(const std::any& message) override { sentMessages.push_back(message); }
    Net::INetHandle* SendWithHandle(const std::any&) override { return nullptr; }
    void Close() override {}
    void Update(float, float) override {}

    using NetChannelBase::CachePackage;
    using NetChannelBase::ContainPackage;
    using NetChannelBase::RemoveCachePackage;
    using NetChannelBase::ReleaseUnlessCached;

    const std::list<Net::IPackage*>& Cache() const { return mCachePackages; }

    std::vector<Net::IPackage*> sentPackages;
    std::vector<std::any> sentMessages;

protected:
    void Send(Net::IPackage* package) override { sentPackages.push_back(package); }
};

}  // namespace Framework::Testing

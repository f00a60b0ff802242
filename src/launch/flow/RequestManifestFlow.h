#pragma once

#include "framework/flow/FlowBase.h"
#include "framework/http/IHttpHandle.h"
#include "launch/manifest/ManifestRecords.h"

#include <string>
#include <string_view>

namespace Corvel {

// Asks the manifest server for the client's manifest, then applies its
// redirect, server lists, content URLs and feature switches, and stops on a
// forced update. Failures are retried from the flow's 1000 ms tick:
// transport failures at the next manifest URL, unreadable answers at the
// same one.
class RequestManifestFlow : public Framework::Flow::FlowBase {
public:
    using ManifestInfo = Corvel::ManifestInfo;
    using ManifestInfoData = Corvel::ManifestInfoData;
    using ManifestFeatureSwitch = Corvel::ManifestFeatureSwitch;
    using ManifestInfoOld = Corvel::ManifestInfoOld;
    using ManifestInfoDataOld = Corvel::ManifestInfoDataOld;

    // A manifest, redirect or content URL we may talk to: https, or http to
    // a loopback host.
    static bool IsAllowedServerUrl(std::string_view url);
    // A path segment from the answer: [A-Za-z0-9._-]+, not "." or "..".
    static bool IsSafeSegment(std::string_view text);
    // The answer's text as the new form, else as the old one; raises the new
    // form's error when neither reads.
    static ManifestInfo ParseAnswer(std::string_view text);

protected:
    void OnEnter() override;
    void OnExit(bool isShutdown) override;

private:
    void DoExecute();
    void RequestComplete(Framework::Http::IHttpHandle* handle);
    void TakeAnswer(Framework::Http::IHttpHandle& handle);
    void SecondTick();
    void DropPendingHandle();
    void Track(const std::string& eventName, const Parameters& parameters);

    Framework::Http::IHttpHandle* _currentHttpHandler = nullptr;
    bool _delayRetryFlag = false;
    int _secondTickHandle = -1;
};

}  // namespace Corvel

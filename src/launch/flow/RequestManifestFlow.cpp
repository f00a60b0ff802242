/*
 * Requests the manifest and turns the answer into server configuration and feature switches.
 * DoExecute sends one attempt, RequestComplete receives it and TakeAnswer applies it. A step that
 * wants another attempt only sets _delayRetryFlag; SecondTick sees the flag and calls DoExecute
 * again, so attempts are paced by the timer and do not recurse. The flow owns at most one pending
 * handle, which either RequestComplete or DropPendingHandle releases. It moves on to SDKFlow or
 * stays put for a forced update.
 */
#include "launch/flow/RequestManifestFlow.h"

#include "engine/device/DevicePerformanceLevelActiveSwitch.h"
#include "engine/server/ServerConfig.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/event/IEventManager.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpManager.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/timer/ITimerManager.h"
#include "framework/utility/Json.h"
#include "launch/flow/LaunchFailures.h"
#include "launch/flow/SDKFlow.h"
#include "launch/manifest/ManifestFeatureToggle.h"
#include "launch/update/UpdateEventArgs.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#if CORVEL_HAS_VIDEO
#include "media/video/VideoFallbackPlayer.h"
#endif

#include <algorithm>
#include <cctype>
#include <vector>

namespace Corvel {

using Framework::FrameworkManager;
using GameLogic::InApp::ManifestFeature::ManifestFeatureToggle;

namespace {

constexpr const char* kFlowName = "RequestManifestFlow";

bool IsBlank(const std::optional<std::string>& text) {
    // An absent text and one of whitespace alone count the same as an empty one.
    return !text || std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::vector<std::string> SplitParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t bar = text.find('|', start);
        const std::size_t end = bar == std::string::npos ? text.size() : bar;
        // Empty parts are dropped but spaces are kept: "a||b|" gives "a" and "b".
        if (end > start) parts.push_back(text.substr(start, end - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Folds case byte by byte with tolower and returns the position in the original text, so the
// caller can cut that text with its case intact.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < needle.size() && same; ++j) {
            same = std::tolower(static_cast<unsigned char>(text[i + j])) == std::tolower(static_cast<unsigned char>(needle[j]));
        }
        if (same) return i;
    }
    return std::string_view::npos;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would be invalid for isalnum and would give a
    // wrong index into the hex digits. Example: "1.2 b+3" becomes "1.2%20b%2B3", as a space is
    // 0x20 and a plus is 0x2B.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

bool IsVideoFallbackEnabled() { return ManifestFeatureToggle::Instance().IsFeatureEnabled("VideoFallback"); }

// The switches that hold until an answer is applied: VideoFallback is on.
ManifestInfoData DefaultManifest() {
    ManifestInfoData data;
    auto on = std::make_shared<ManifestFeatureSwitch>();
    on->enabled = true;
    data.featureToggles = ManifestFeatureSwitches{{"VideoFallback", std::move(on)}};
    return data;
}

}  // namespace

bool RequestManifestFlow::IsAllowedServerUrl(std::string_view url) {
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string text = lower(url);
    if (text.starts_with("https://")) return text.size() > 8;
    if (!text.starts_with("http://")) return false;
    std::string_view rest = std::string_view(text).substr(7);
    // Cuts at the first slash, question mark or hash, so that only the authority is judged and a
    // loopback name inside a path or query does not count.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) return false;  // no user parts on plain http
    std::string_view host = rest;
    if (host.starts_with("[")) {
        // Keeps the brackets and drops a port: "[::1]:8080" becomes "[::1]". Without a closing
        // bracket find returns npos, npos + 1 wraps to 0, and the empty host is refused.
        host = host.substr(0, host.find(']') + 1);
        return host == "[::1]";
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    // 127.0.0.0/8 in dotted decimal.
    int octets = 0;
    std::size_t i = 0;
    int first = -1;
    while (i <= host.size()) {
        std::size_t j = i;
        int value = 0;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j])) && j - i < 3) value = value * 10 + (host[j++] - '0');
        // Refuses an empty part, such as the one after a trailing dot, and values over 255.
        if (j == i || value > 255) return false;
        if (first < 0) first = value;
        ++octets;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
    }
    return octets == 4 && first == 127;
}

bool RequestManifestFlow::IsSafeSegment(std::string_view text) {
    // The dot names have to be refused here, because the character test below would let them
    // through and they would change the path they are put into.
    if (text.empty() || text == "." || text == "..") return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

ManifestInfo RequestManifestFlow::ParseAnswer(std::string_view text) {
    try {
        return Framework::Utility::Json::ToObject<ManifestInfo>(text);
    } catch (const std::exception&) {
        // Kept because the old form may fail as well. The new form's error is the one passed on,
        // while the old form's is only logged.
        const std::exception_ptr first = std::current_exception();
        try {
            return Framework::Utility::Json::ToObject<ManifestInfoOld>(text).ToNew();
        } catch (const std::exception& old) {
            Engine::Console::LogException(old);
        }
        std::rethrow_exception(first);
    }
}

void RequestManifestFlow::Track(const std::string& eventName, const Parameters& parameters) {
    TrackFlowEvent(eventName, kFlowName, &parameters);
}

void RequestManifestFlow::OnEnter() {
    TrackFlowStart(kFlowName);
    auto config = Flows::ServerConfig::Config();
    // Each entry begins again at the head of the server lists, whatever index an earlier run ended
    // on.
    config->ResetManifestIndex();
    config->ResetWebIndex();
    config->ResetSDKIndex();
    // Captures no flow, so the hook stays valid after this one is gone. It asks the toggles at
    // call time and therefore follows every later reparse.
    Framework::Engine::DevicePerformance::DevicePerformanceLevelActiveSwitch::IsFeatureEnabledImpl() =
        [](std::string_view name) { return ManifestFeatureToggle::Instance().IsFeatureEnabled(name); };
#if CORVEL_HAS_VIDEO
    Framework::Engine::VideoFallback::VideoFallbackPlayer::IsFeatureSupportedImpl = &IsVideoFallbackEnabled;
#endif
    if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) {
        // Without this, entering again with a timer still registered would leave two timers
        // ticking.
        if (_secondTickHandle != -1) timers->RemoveTimer(_secondTickHandle);
        _secondTickHandle = timers->CreateTimer([this] { SecondTick(); },
                                                Framework::TimeSpan::Create(-1, 1000, 0, Framework::TimerGroup::Update));
    }
    FlowBase::OnEnter();
    DoExecute();
}

void RequestManifestFlow::DoExecute() {
    const ManifestInfoData defaults = DefaultManifest();
    // Every attempt starts from the defaults, so switches from an earlier answer do not carry over
    // into it.
    ManifestFeatureToggle::Instance().ResetToggleStatus();
    ManifestFeatureToggle::Instance().ReParseWithManifest(&defaults);
    // An older request must not complete into this attempt.
    DropPendingHandle();

    auto config = Flows::ServerConfig::Config();
    if (config->ManifestUrl.empty()) {
        Framework::Log::Error("[RequestManifestFlow]No manifest URL to request.");
        // The list is looked at again on the next tick, so a URL that is configured later is still
        // picked up.
        _delayRetryFlag = true;
        return;
    }
    // The query is appended with a question mark, so the configured URL must not have a query of
    // its own. Only the version is encoded; the other values are fixed words or digits.
    const std::string manifestUrl = config->GetCurrentManifestUrl();
    const std::string url = manifestUrl + "?clientPlatform=android&clientVersion=" +
                            PercentEncode(Engine::Application::Version()) + "&clientChannel=googleplay&ts=" +
                            std::to_string(Framework::Clock::Current().UnixMilliseconds());
    Track("request_manifest_flow_begin_request", Parameters{{"manifest_url", url}});
    if (!IsAllowedServerUrl(manifestUrl)) {
        // Never sent: plain http leaves this machine only over TLS.
        Track("request_manifest_flow_end_request",
              Parameters{{"request_manifest_success", "false"},
                         {"manifest_url", url},
                         {"request_error", "Refused a manifest URL that is neither https nor loopback http."}});
        LaunchFailures::Report("manifest request", "Refused a manifest URL that is neither https nor loopback http.");
        // Another URL of the list may be acceptable, so a refusal moves on just as a transport
        // failure does.
        config->NextManifestIndex();
        _delayRetryFlag = true;
        return;
    }
    auto* http = FrameworkManager::GetManager<Framework::Http::IHttpManager>();
    if (http == nullptr) throw Framework::FrameworkException("Http manager is invalid.");
    auto* request = Framework::Http::HttpRequestParam::Create(
        "GET", Framework::Http::HttpRequestParam::HeaderMap{{"Content-Type", "application/json"}}, "", "text", 60);
    // Each redirect target too: the answer decides what code runs here.
    request->SetSecureOrLoopbackOnly(true);
    _currentHttpHandler = http->Request(url, request);
    if (_currentHttpHandler != nullptr) {
        _currentHttpHandler->AddCompleted(Framework::MakeDelegate<&RequestManifestFlow::RequestComplete>(this));
    }
}

void RequestManifestFlow::DropPendingHandle() {
    if (_currentHttpHandler == nullptr) return;
    // Unsubscribes before the release, so this handle can no longer call back into the flow.
    _currentHttpHandler->RemoveCompleted(Framework::MakeDelegate<&RequestManifestFlow::RequestComplete>(this));
    // The field is cleared before Release runs, so code reached from there finds no pending handle
    // and cannot release it twice.
    std::exchange(_currentHttpHandler, nullptr)->Release();
}

void RequestManifestFlow::RequestComplete(Framework::Http::IHttpHandle* handle) {
    // Ignores a handle that is no longer the current one, for example one that a newer attempt has
    // replaced.
    if (handle == nullptr || handle != _currentHttpHandler) return;
    // From here this method owns the handle and releases it on both paths. Were the field still
    // set, leaving the flow from inside TakeAnswer could release it a second time through
    // DropPendingHandle.
    _currentHttpHandler = nullptr;
    if (!handle->Error().empty()) {
        Track("request_manifest_flow_end_request", Parameters{{"request_manifest_success", "false"},
                                                             {"manifest_url", handle->Url()},
                                                             {"request_error", handle->Error()}});
        LaunchFailures::Report("manifest request", handle->Error());
        Flows::ServerConfig::Config()->NextManifestIndex();
        _delayRetryFlag = true;
        handle->Release();
        return;
    }
    // Any failure to read or accept the answer ends here. The manifest index stays as it is, so
    // the next tick asks the same URL again.
    try {
        TakeAnswer(*handle);
    } catch (const std::exception& e) {
        Framework::Log::Exception(e);
        LaunchFailures::Report("manifest answer", e.what());
        _delayRetryFlag = true;
    }
    handle->Release();
}

// Works in a fixed order: all checks come first, then the configuration is written, then the
// switches are applied. A refused answer therefore leaves the configuration untouched.
void RequestManifestFlow::TakeAnswer(Framework::Http::IHttpHandle& handle) {
    const ManifestInfo info = ParseAnswer(handle.Text().value_or(""));
    // An unsuccessful answer without data lets the launch go on with the default switches and the
    // configuration as it stands. An unsuccessful answer that does carry data is applied like any
    // other.
    if (!info.success && !info.data) {
        SwitchFlow<SDKFlow>();
        return;
    }
    if (!info.data) throw Framework::FormatException("The manifest answer reports success but has no data.");
    const ManifestInfoData& data = *info.data;
    // Server texts that become path segments of content URLs.
    const bool cdn = !IsBlank(data.bundleCdn);
    // An absent platform or channel becomes "" and fails the test, which is why both can be
    // dereferenced further down. Without a content URL list they are not used and not checked.
    if (cdn && !(IsSafeSegment(data.clientPlatform.value_or("")) && IsSafeSegment(data.clientChannel.value_or("")))) {
        throw Framework::FormatException("The manifest's client platform or channel is not a plain path segment.");
    }
    if (data.bundleR && !IsSafeSegment(*data.bundleR)) {
        throw Framework::FormatException("The manifest's resource version is not a plain path segment.");
    }

    auto config = Flows::ServerConfig::Config();
    const std::string& url = handle.Url();
    if (!IsBlank(data.redirectServerUrl)) {
        config->WebUrl = SplitParts(*data.redirectServerUrl);
        std::vector<std::string> manifests;
        for (const std::string& part : config->WebUrl) {
            // The manifest URL is rebuilt from the part in front of "/api/": "gate/API/web" has
            // its match at 4 and gives "gate/api/linden2/v1/manifest". A part with no match, or
            // with nothing before it, adds no manifest URL.
            const std::size_t at = FindIgnoreCase(part, "/api/");
            if (at != std::string::npos && at >= 1) manifests.push_back(part.substr(0, at) + "/api/linden2/v1/manifest");
        }
        // The old list is kept when no part gave a manifest URL. New entries are tested by
        // IsAllowedServerUrl when DoExecute picks them.
        if (!manifests.empty()) config->ManifestUrl = std::move(manifests);
        config->ResetManifestIndex();
        // A redirect is followed by asking again on the next tick. The remaining lists of this
        // answer are still stored below.
        _delayRetryFlag = true;
        Track("request_manifest_flow_end_request", Parameters{{"request_redirect", *data.redirectServerUrl},
                                                             {"request_manifest_success", "redirect"},
                                                             {"manifest_url", url}});
    }
    if (!IsBlank(data.redirectSdkServerUrl)) config->SDKUrl = SplitParts(*data.redirectSdkServerUrl);
    // Cleared even when the answer names no content URLs, so entries from an earlier answer do not
    // remain.
    config->CdnUrl.clear();
    if (cdn) {
        for (const std::string& part : SplitParts(*data.bundleCdn)) {
            config->CdnUrl.push_back(part + "/" + *data.clientPlatform + "/" + *data.clientChannel);
        }
    }
    config->ResVersion = data.bundleR;
    // True here after a redirect: the switches and the move to the next flow are left to the
    // answer of the new request.
    if (_delayRetryFlag) return;

    ManifestFeatureToggle::Instance().ReParseWithManifest(&data);
    // Needs the reparse above, because the answer itself can turn CheckForceUpdate on or off.
    if (!IsBlank(data.forceUpdateUrl) && ManifestFeatureToggle::Instance().IsFeatureEnabled("CheckForceUpdate")) {
        if (auto* events = FrameworkManager::GetManager<Framework::Event::IEventManager>()) {
            events->Publish(this, UpdateEventArgs::CreateForceUpdatePanel(*data.forceUpdateUrl, "App Update Required", "Go"));
        }
        Track("request_manifest_flow_force_update",
              Parameters{{"force_update_url", *data.forceUpdateUrl}, {"manifest_url", url}});
        // The flow stays here on purpose: no retry is flagged and no switch is made, so later
        // ticks do nothing.
        return;
    }
    Track("request_manifest_flow_end_request", Parameters{{"request_manifest_success", "true"}, {"manifest_url", url}});
    SwitchFlow<SDKFlow>();
}

void RequestManifestFlow::SecondTick() {
    if (!_delayRetryFlag) return;
    // Cleared before the attempt, because DoExecute may set it again at once; clearing it
    // afterwards would lose that retry.
    _delayRetryFlag = false;
    DoExecute();
}

void RequestManifestFlow::OnExit(bool isShutdown) {
    // The timer callback holds a plain pointer to this flow, so it has to go before the flow does.
    if (_secondTickHandle != -1) {
        if (auto* timers = FrameworkManager::GetManager<Framework::ITimerManager>()) timers->RemoveTimer(_secondTickHandle);
        _secondTickHandle = -1;
    }
    // Covers leaving while a request is still running; after a completed one there is nothing to
    // drop.
    DropPendingHandle();
    if (!isShutdown) RemoveFlow<RequestManifestFlow>();
    FlowBase::OnExit(isShutdown);
    TrackFlowEnd(kFlowName);
}

}  // namespace Corvel

/*
 * Sends one message to a translation endpoint and completes with the translated text. Translate
 * builds the address and JSON body through CreateReq, posts them, and has a chat worker read the
 * answer. The result is none when something failed, empty text when the service answered without a
 * translation, and the translation otherwise. Failures are logged rather than raised to the
 * caller. The settings sit behind a mutex and are handed out as copies.
 */
#include "chat/common/localize/MessageTranslate.h"

#include "chat/common/task/ChatWorkers.h"
#include "chat/utils/CUtil.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/engine/services/Console.h"
#include "platform/http/HttpClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Lumenbay::Chat::Common::Localize {

namespace {

std::mutex gSettingsMutex;
MessageTranslate::Settings gSettings;

// Without the Unicode white space at either end.
std::string_view TrimUnicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!Framework::IsWhiteSpace(Framework::DecodeUtf8(text, next))) break;
        begin = next;
    }
    // UTF-8 is decoded forwards, so end moves past each character that isn't white space: " a b "
    // gives begin 1, end 4 and "a b". All-white text leaves end at begin, an empty view.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < text.size();) {
        if (!Framework::IsWhiteSpace(Framework::DecodeUtf8(text, pos))) end = pos;
    }
    return text.substr(begin, end - begin);
}

// Ignores the locale and leaves bytes outside A to Z alone, so multi-byte UTF-8 passes unchanged.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Takes numeric addresses only: no name is resolved, so localhost is refused. IPv6 needs its
// brackets, as in [::1].
bool IsLoopbackHost(std::string host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&v6);
    }
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// https anywhere; http only to this machine, where nothing crosses a wire.
void CheckEndpoint(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) throw Framework::ArgumentException("The endpoint has no scheme.");
    const std::string scheme = AsciiLower(url.substr(0, schemeEnd));
    if (scheme == "https") return;
    if (scheme != "http") throw Framework::ArgumentException("The endpoint is neither https nor http.");
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // With a user part the real host follows the @, while the cut at the first colon below could
    // pick up the user name instead.
    if (authority.find('@') != std::string_view::npos) throw Framework::ArgumentException("The endpoint holds a user.");
    std::string_view host = authority;
    // [::1]:8080 becomes [::1]. Without a closing bracket find gives npos, npos + 1 is 0, and the
    // empty host is refused.
    if (host.starts_with("[")) host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    if (!IsLoopbackHost(std::string(host)))
        throw Framework::ArgumentException("A plain http endpoint must be a loopback address.");
}

std::optional<std::string> ReadAnswer(const Http::HttpOutcome& outcome) {
    if (!outcome) throw Framework::Exception("No answer.");
    if (outcome->failure != Http::HttpFailure::None) throw Framework::Exception("Request failed: " + outcome->error);
    if (outcome->status < 200 || outcome->status > 299)
        throw Framework::Exception("Response status code does not indicate success: " + std::to_string(outcome->status) + ".");
    const auto answer = Codec::JsonHelper::FromJson<RespData>(Http::BodyText(outcome->body));
    if (!answer.data) throw Framework::Exception("The answer holds no translations.");
    // Empty text, not an exception, so the caller can tell this from a failed request, which
    // yields none.
    if (answer.code != "suc" || answer.data->empty()) return std::string();
    return answer.data->front().text;
}

void Failed(const std::exception& e) {
    Engine::Console::Log("EngineChat translate failed: " + Framework::ExceptionTypeName(e) + ": " + e.what());
}

}  // namespace

MessageTranslate::Settings MessageTranslate::GetSettings() {
    std::lock_guard lock(gSettingsMutex);
    return gSettings;
}

void MessageTranslate::SetSettings(Settings settings) {
    std::lock_guard lock(gSettingsMutex);
    gSettings = std::move(settings);
}

std::pair<std::string, std::string> MessageTranslate::CreateReq(const std::optional<std::string>& url,
                                                                std::string_view message, std::string_view language,
                                                                std::int32_t appId, std::int64_t uid) {
    // Read once, because the same value goes into both the signature and the query.
    const std::int64_t t = Utils::CUtil::GetCurrentTimeStampMs();
    std::string address;
    // The caller's address wins over the configured one; an empty string counts as absent in both.
    if (url && !url->empty()) {
        address = *url;
    } else if (auto base = GetSettings().baseUrl; base && !base->empty()) {
        address = *base;
    } else {
        throw Framework::InvalidOperationException("No translation endpoint is configured.");
    }
    CheckEndpoint(address);
    // For appId 12, uid 34 and t 1000 the inner hash covers "1234", and the outer one covers that
    // hash with "1000" appended.
    const std::string sign = Utils::CUtil::MD5String(
        Utils::CUtil::MD5String(std::to_string(appId) + std::to_string(uid)) + std::to_string(t));
    address += "?a=" + std::to_string(appId) + "&t=" + std::to_string(t) + "&s=" + sign;

    ReqData body;
    body.appId = appId;
    body.userId = uid;
    body.tarLang = AsciiLower(language);
    body.texts.emplace_back(TrimUnicode(message));
    return {std::move(address), Codec::JsonHelper::ToJson(body)};
}

Framework::Completion<std::optional<std::string>> MessageTranslate::Translate(std::optional<std::string> transUrl,
                                                                              std::string_view message,
                                                                              std::string_view language,
                                                                              std::int32_t appId, std::int64_t uid) {
    Framework::Completion<std::optional<std::string>> result;
    Http::HttpRequest request;
    try {
        auto [address, body] = CreateReq(transUrl, message, language, appId, uid);
        request.url = std::move(address);
        request.method = "POST";
        request.body.emplace(body.begin(), body.end());
        request.contentType = "text/plain; charset=utf-8";
        request.timeout = GetSettings().timeout;
    } catch (const std::exception& e) {
        Failed(e);
        // Handed to ChatWorkers as on the normal path rather than set here, so both outcomes
        // arrive the same way.
        Task::ChatWorkers::Post([result]() mutable { result.SetResult(std::nullopt); });
        return result;
    }
    Http::HttpClient::Shared().Send(std::move(request)).OnCompleted([result](const auto& sent) mutable {
        // Moves the parsing to a chat worker instead of doing it in the HTTP client's callback.
        Task::ChatWorkers::Post([result, sent]() mutable {
            std::optional<std::string> translation;
            try {
                translation = ReadAnswer(sent.Result());
            } catch (const std::exception& e) {
                Failed(e);
                translation.reset();
            }
            // Outside the try, so an exception from SetResult isn't logged as a failed
            // translation, and the result is set only once.
            result.SetResult(std::move(translation));
        });
    });
    return result;
}

}  // namespace Lumenbay::Chat::Common::Localize

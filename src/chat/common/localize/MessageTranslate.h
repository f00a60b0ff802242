#pragma once

#include "chat/common/codec/JsonHelper.h"

#include "framework/base/Completion.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Lumenbay::Chat::Common::Localize {

// The body of a translation request.
struct ReqData {
    std::int32_t appId = 0;
    std::int64_t userId = 0;
    std::string tarLang;
    std::vector<std::string> texts;
    std::string mimeType = "text/plain";

    static constexpr auto JsonMembers() {
        using Codec::Member;
        return std::tuple{Member("appId", &ReqData::appId), Member("userId", &ReqData::userId),
                          Member("tarLang", &ReqData::tarLang), Member("texts", &ReqData::texts),
                          Member("mimeType", &ReqData::mimeType)};
    }
};

struct TranslateInfo {
    std::optional<std::string> text;
    bool success = false;
    bool cached = false;
    std::optional<std::string> sourLangCode;

    static constexpr auto JsonMembers() {
        using Codec::Member;
        return std::tuple{Member("text", &TranslateInfo::text), Member("success", &TranslateInfo::success),
                          Member("cached", &TranslateInfo::cached), Member("sourLangCode", &TranslateInfo::sourLangCode)};
    }
};

// The service's answer.
struct RespData {
    std::optional<std::string> code;
    std::optional<std::vector<TranslateInfo>> data;

    static constexpr auto JsonMembers() {
        using Codec::Member;
        return std::tuple{Member("code", &RespData::code), Member("data", &RespData::data)};
    }
};

// Translates one chat text through the translation service.
class MessageTranslate {
public:
    struct Settings {
        // Used when the caller gives no endpoint; there is none built in.
        std::optional<std::string> baseUrl;
        // The whole exchange; without one a silent peer would hold the call
        // for ever.
        std::chrono::milliseconds timeout = std::chrono::seconds(100);
    };

    static Settings GetSettings();
    static void SetSettings(Settings settings);

    // The result is set on a worker of the chat library, never on the
    // caller's thread nor the transport's: the translation, the empty text (the
    // service refused or had none) or none (a failure, logged as
    // "EngineChat translate failed: ..."). An endpoint must be https, or
    // http to a loopback address.
    static Framework::Completion<std::optional<std::string>> Translate(std::optional<std::string> transUrl,
                                                                       std::string_view message,
                                                                       std::string_view language, std::int32_t appId,
                                                                       std::int64_t uid);

private:
    static std::pair<std::string, std::string> CreateReq(const std::optional<std::string>& url,
                                                         std::string_view message, std::string_view language,
                                                         std::int32_t appId, std::int64_t uid);
};

}  // namespace Lumenbay::Chat::Common::Localize

/*
 * Small helpers for chat: clock readings as local time or short display text, MD5 as hex, ids of
 * two-user channels in both directions, and the mentions in a text. The time functions share one
 * floor to whole seconds, so stamps before 1970 convert properly too.
 */
#include "chat/utils/CUtil.h"

#include "chat/utils/AtMention.h"

#include "framework/base/Clock.h"
#include "framework/base/Utf.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace Lumenbay::Chat::Utils {

namespace {

std::time_t FloorSeconds(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    // Division rounds towards zero, so -1500 gives -1 with remainder -500 and is lowered to -2.
    if (ms % 1000 < 0) --seconds;
    return static_cast<std::time_t>(seconds);
}

std::tm LocalTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::optional<std::int64_t> WholeInt64(std::string_view piece) {
    std::int64_t value = 0;
    const char* end = piece.data() + piece.size();
    auto [last, error] = std::from_chars(piece.data(), end, value);
    // The whole piece must be a number: from_chars stops at the first character it can't use, so
    // "12x" is caught by last.
    if (piece.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

}  // namespace

std::int64_t CUtil::GetCurrentTimeStampMs() { return Framework::Clock::Current().UnixMilliseconds(); }

std::tm CUtil::TimeStampMsToDateTime(std::int64_t ms) { return LocalTime(FloorSeconds(ms)); }

std::string CUtil::TimeStampMsToShowTime(std::int64_t ms) {
    std::tm today = LocalTime(FloorSeconds(GetCurrentTimeStampMs()));
    today.tm_hour = today.tm_min = today.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight, which can differ from the current hour on
    // a changeover day.
    today.tm_isdst = -1;
    const std::int64_t midnightMs = static_cast<std::int64_t>(std::mktime(&today)) * 1000;

    const std::tm stamp = TimeStampMsToDateTime(ms);
    std::array<char, 32> text{};
    // Later than today's local midnight shows as "14:05", otherwise as month and day, "03-09".
    if (ms > midnightMs) std::snprintf(text.data(), text.size(), "%02d:%02d", stamp.tm_hour, stamp.tm_min);
    else std::snprintf(text.data(), text.size(), "%02d-%02d", stamp.tm_mon + 1, stamp.tm_mday);
    return text.data();
}

std::string CUtil::MD5String(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    // High half of each byte first; the 16 bytes of an MD5 give 32 characters.
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

std::string CUtil::ConvertUidToChannelId(std::int32_t appId, std::int64_t id, std::int64_t currUid) {
    // Sorted, so both users arrive at the same id: app 7 with users 42 and 9 gives "P7_9_42"
    // whichever is passed first.
    const auto [low, high] = std::minmax(id, currUid);
    return "P" + std::to_string(appId) + "_" + std::to_string(low) + "_" + std::to_string(high);
}

// Gives the other user of the pair: from "P7_9_42" with app 7, uid 9 gives 42 and uid 42 gives 9.
// Another app's prefix, a malformed number or a uid that isn't in the pair gives none.
std::optional<std::int64_t> CUtil::ConvertChannelIdToUid(std::int32_t appId, std::int64_t uid,
                                                          std::string_view channelId) {
    const std::string prefix = "P" + std::to_string(appId) + "_";
    if (!channelId.starts_with(prefix)) return std::nullopt;
    std::string_view rest = channelId.substr(prefix.size());
    const auto firstEnd = rest.find('_');
    if (firstEnd == std::string_view::npos) return std::nullopt;
    std::string_view second = rest.substr(firstEnd + 1);
    // Cuts off a further "_" part; without one, find gives npos and substr keeps the whole piece.
    second = second.substr(0, second.find('_'));
    const auto a = WholeInt64(rest.substr(0, firstEnd));
    const auto b = WholeInt64(second);
    if (!a || !b) return std::nullopt;
    if (uid == *a) return *b;
    if (uid == *b) return *a;
    return std::nullopt;
}

std::vector<std::string> CUtil::ExtractUserNames(std::string_view text) {
    std::vector<std::string> names;
    // The names keep their "@", as it is part of the token.
    for (const auto& token : AtMention::Scan(text)) names.emplace_back(AtMention::TextOf(text, token));
    return names;
}

}  // namespace Lumenbay::Chat::Utils

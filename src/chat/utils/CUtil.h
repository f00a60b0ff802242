#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Utils {

class CUtil {
public:
    static constexpr std::string_view EmojiLike = "\U0001F44D";
    static constexpr std::string_view EmojiDislike = "\U0001F44E";

    // Now, as Unix milliseconds (the process clock).
    static std::int64_t GetCurrentTimeStampMs();
    // The stamp in the C library's local time zone (TZ).
    static std::tm TimeStampMsToDateTime(std::int64_t ms);
    // "HH:mm" for a stamp after today's local midnight, else "MM-dd".
    static std::string TimeStampMsToShowTime(std::int64_t ms);
    // 32 lower-case hex digits of the MD5 of the text's bytes.
    static std::string MD5String(std::string_view text);

    // "P{app}_{smaller id}_{larger id}": both users compute the same id.
    static std::string ConvertUidToChannelId(std::int32_t appId, std::int64_t id, std::int64_t currUid);
    // The partner of `uid` in a private channel id; none for another
    // prefix, a user not in the id, or an id that does not go on with two
    // whole signed 64-bit decimals.
    static std::optional<std::int64_t> ConvertChannelIdToUid(std::int32_t appId, std::int64_t uid,
                                                             std::string_view channelId);
    // Every mention "@" + a run of non-white-space code points, in order,
    // with its at-sign.
    static std::vector<std::string> ExtractUserNames(std::string_view text);
};

}  // namespace Lumenbay::Chat::Utils

#pragma once

#include "chat/schema/Protobuf.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Lumenbay::Chat::Storage {

// Emoji replies: every delta per channel as it came, and one merged entry
// per emoji of a message. A first delta is held by both maps, so later
// merges into it show through either.
class EmojiData {
public:
    using DeltaPtr = std::shared_ptr<Protobuf::EmojiDelta>;
    using DeltaList = std::vector<DeltaPtr>;

    void SetEmojiDeltaList(const std::string& channelId, const DeltaList& deltas);

    std::shared_ptr<DeltaList> GetMessageEmojis(std::int64_t msgId) const;
    std::shared_ptr<DeltaList> GetChannelEmojis(const std::string& channelId) const;

    std::int32_t GetEmojiCount(std::int64_t msgId, std::string_view emoji) const;
    std::int32_t GetLikeOrDislikeCount(std::int64_t msgId, bool isLike) const;
    bool IsEmojiRepliedByUser(std::int64_t msgId, std::int64_t uid, std::string_view emoji) const;

    // Forgets the channel lists only.
    void Clear() { mEmojiDeltaMap.clear(); }

private:
    std::map<std::string, std::shared_ptr<DeltaList>> mEmojiDeltaMap;
    std::map<std::string, std::shared_ptr<DeltaList>> mEmojiDeltaMessageMap;
};

}  // namespace Lumenbay::Chat::Storage

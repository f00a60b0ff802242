/*
 * Collects emoji reactions in two forms: a running list of deltas per channel, and a merged list
 * per message with one entry per emoji that new deltas update. SetEmojiDeltaList feeds both, and
 * the counting and replied-by queries read the merged form. Both forms share the same delta
 * objects.
 */
#include "chat/storage/EmojiData.h"

#include "chat/utils/CUtil.h"

#include <algorithm>

namespace Lumenbay::Chat::Storage {

namespace {

// Gives null for a missing key and adds nothing to the map. Otherwise the caller shares the live
// list, which later deltas change.
std::shared_ptr<EmojiData::DeltaList> Find(const std::map<std::string, std::shared_ptr<EmojiData::DeltaList>>& map,
                                           const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

void EmojiData::SetEmojiDeltaList(const std::string& channelId, const DeltaList& deltas) {
    auto& channel = mEmojiDeltaMap[channelId];
    if (!channel) channel = std::make_shared<DeltaList>();
    channel->insert(channel->end(), deltas.begin(), deltas.end());

    for (const auto& delta : deltas) {
        // Null deltas are skipped for merging but were already appended above, so readers of the
        // channel list must expect them.
        if (!delta) continue;
        auto& merged = mEmojiDeltaMessageMap[std::to_string(delta->msgid())];
        if (!merged) merged = std::make_shared<DeltaList>();
        auto entry = std::find_if(merged->begin(), merged->end(),
                                  [&](const DeltaPtr& e) { return e && e->emoji() == delta->emoji(); });
        if (entry == merged->end()) {
            // The first delta for an emoji becomes the merged entry itself, not a copy, so later
            // merges also show in the channel list.
            merged->push_back(delta);
            continue;
        }
        // From added users {7}, a delta adding 8 gives {7, 8}, adding 8 again changes nothing, and
        // one removing 7 leaves {8}.
        auto& added = *(*entry)->mutable_addusers();
        if (!delta->addusers().empty() &&
            std::find(added.begin(), added.end(), delta->addusers(0)) == added.end()) {
            added.Add(delta->addusers().begin(), delta->addusers().end());
        }
        if (!delta->delusers().empty()) {
            auto removed = std::find(added.begin(), added.end(), delta->delusers(0));
            if (removed != added.end()) added.erase(removed);
        }
    }
}

std::shared_ptr<EmojiData::DeltaList> EmojiData::GetMessageEmojis(std::int64_t msgId) const {
    return Find(mEmojiDeltaMessageMap, std::to_string(msgId));
}

std::shared_ptr<EmojiData::DeltaList> EmojiData::GetChannelEmojis(const std::string& channelId) const {
    return Find(mEmojiDeltaMap, channelId);
}

std::int32_t EmojiData::GetEmojiCount(std::int64_t msgId, std::string_view emoji) const {
    if (emoji.empty()) return 0;
    const auto merged = GetMessageEmojis(msgId);
    if (!merged) return 0;
    auto last = std::find_if(merged->rbegin(), merged->rend(), [&](const DeltaPtr& e) { return e && e->emoji() == emoji; });
    if (last == merged->rend()) return 0;
    // An entry started by a removal can have 0 added and 1 removed users; the floor turns that -1
    // into 0.
    return std::max(0, (*last)->addusers_size() - (*last)->delusers_size());
}

std::int32_t EmojiData::GetLikeOrDislikeCount(std::int64_t msgId, bool isLike) const {
    return GetEmojiCount(msgId, isLike ? Utils::CUtil::EmojiLike : Utils::CUtil::EmojiDislike);
}

bool EmojiData::IsEmojiRepliedByUser(std::int64_t msgId, std::int64_t uid, std::string_view emoji) const {
    const auto merged = GetMessageEmojis(msgId);
    if (!merged) return false;
    auto first = std::find_if(merged->begin(), merged->end(), [&](const DeltaPtr& e) { return e && e->emoji() == emoji; });
    if (first == merged->end()) return false;
    // Checking the added users is enough for later removals, since merging takes the removed user
    // out of this list.
    const auto& added = (*first)->addusers();
    return std::find(added.begin(), added.end(), uid) != added.end();
}

}  // namespace Lumenbay::Chat::Storage

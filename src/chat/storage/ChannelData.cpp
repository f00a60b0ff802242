/*
 * Tracks which channels the user has joined and keeps the data records known for them. Joined keys
 * live twice, in a vector that keeps join order and in a set for quick lookups, and JoinChannel
 * and ExitChannel must change both together. Records sit in a separate map by channel id and can
 * exist for channels that were never joined. The permission checks read those records, not the
 * joined keys.
 */
#include "chat/storage/ChannelData.h"

#include <algorithm>

namespace Lumenbay::Chat::Storage {

namespace {

using Models::ChannelKey;
using Models::ChannelType;

// Compares the parts directly, so a scan needs no new ChannelKey with its own string for each
// test.
bool Matches(const ChannelKey& key, std::int32_t type, std::string_view id) {
    return static_cast<std::int32_t>(key.Type()) == type && key.ChannelId() == id;
}

constexpr std::int32_t kGroup = static_cast<std::int32_t>(ChannelType::GroupChat);

}  // namespace

std::vector<ChannelKey> ChannelData::DynamicChannelIds() const {
    std::vector<ChannelKey> keys;
    for (const auto& key : mChannelIds) {
        // GetFixedChannelCount uses a different test, so the size of this list and that count need
        // not add up to the number of joined channels.
        if (std::find(FixedChannelTypes.begin(), FixedChannelTypes.end(), key.Type()) == FixedChannelTypes.end())
            keys.push_back(key);
    }
    return keys;
}

std::vector<ChannelKey> ChannelData::GroupChannels() const {
    std::vector<ChannelKey> keys;
    for (const auto& key : mChannelIds) {
        if (key.Type() == ChannelType::GroupChat) keys.push_back(key);
    }
    return keys;
}

bool ChannelData::IsInChannel(std::int32_t channelType, std::string_view channelId) const {
    return mJoined.contains(ChannelKey(static_cast<ChannelType>(channelType), std::string(channelId)));
}

std::int32_t ChannelData::GetFixedChannelCount() const {
    return static_cast<std::int32_t>(std::count_if(mChannelIds.begin(), mChannelIds.end(), [](const ChannelKey& key) {
        return !IsDynamicChannel(static_cast<std::int32_t>(key.Type()));
    }));
}

bool ChannelData::IsDynamicChannel(std::int32_t type) {
    return Models::IsDynamic(static_cast<ChannelType>(type));
}

std::vector<std::string> ChannelData::GetChannelIds(std::int32_t type) const {
    std::vector<std::string> ids;
    for (const auto& key : mChannelIds) {
        if (static_cast<std::int32_t>(key.Type()) == type) ids.push_back(key.ChannelId());
    }
    return ids;
}

void ChannelData::JoinChannel(std::int32_t channelType, std::string channelId, ChannelDataPtr channelData) {
    ChannelKey key(static_cast<ChannelType>(channelType), std::move(channelId));
    // The set decides: a repeated join stops here, before the order or the record is touched.
    if (!mJoined.insert(key).second) return;
    // Without data, a record stored earlier by UpdateChannel stays in place. The key is moved into
    // the vector last because its id is still needed here.
    if (channelData) mChannelDataMap[key.ChannelId()] = std::move(channelData);
    mChannelIds.push_back(std::move(key));
}

void ChannelData::ExitChannel(std::int32_t channelType, std::string_view channelId) {
    if (mJoined.erase(ChannelKey(static_cast<ChannelType>(channelType), std::string(channelId))))
        std::erase_if(mChannelIds, [&](const ChannelKey& key) { return Matches(key, channelType, channelId); });
    // Runs even if the channel wasn't joined, since UpdateChannel can have stored a record for it.
    if (auto it = mChannelDataMap.find(std::string(channelId)); it != mChannelDataMap.end()) mChannelDataMap.erase(it);
}

void ChannelData::UpdateChannel(ChannelDataPtr data) {
    // With no channelbase set, protobuf reads a default instance, so asking for the id needs no
    // presence check.
    if (!data || data->channelbase().channelid().empty()) return;
    std::string id = data->channelbase().channelid();
    mChannelDataMap[std::move(id)] = std::move(data);
}

// Goes by records, so it can include a group that isn't joined, while GroupChannels lists joined
// keys with or without a record. The returned pointers share the stored records.
std::vector<ChannelData::ChannelDataPtr> ChannelData::GetGroupChannelData() const {
    std::vector<ChannelDataPtr> groups;
    for (const auto& [id, data] : mChannelDataMap) {
        if (data && data->has_channelbase() && data->channelbase().channeltype() == kGroup) groups.push_back(data);
    }
    return groups;
}

bool ChannelData::IsOwner(const Protobuf::ChannelData* channelData, std::int64_t uid) {
    return channelData && channelData->has_group() && channelData->group().owner() == uid;
}

// The owner passes without being listed among the admins. A null or non-group record gives false,
// so callers can hand over the result of FindGroup unchecked.
bool ChannelData::IsOwnerOrAdmins(const Protobuf::ChannelData* channelData, std::int64_t uid) {
    if (IsOwner(channelData, uid)) return true;
    if (!channelData || !channelData->has_group()) return false;
    const auto& admins = channelData->group().admins();
    return std::find(admins.begin(), admins.end(), uid) != admins.end();
}

// Compares the id inside the record and not the map key, because JoinChannel files a record under
// the joined id without comparing the two. The map keeps ownership of the result.
const Protobuf::ChannelData* ChannelData::FindGroup(std::string_view channelId) const {
    for (const auto& [id, data] : mChannelDataMap) {
        if (data && data->has_channelbase() && data->channelbase().channeltype() == kGroup &&
            data->channelbase().channelid() == channelId)
            return data.get();
    }
    return nullptr;
}

bool ChannelData::HasGroupOwnerPermission(std::string_view channelId, std::int64_t uid) const {
    return IsOwner(FindGroup(channelId), uid);
}

bool ChannelData::HasGroupOwnerOrAdminPermission(std::string_view channelId, std::int64_t uid) const {
    return IsOwnerOrAdmins(FindGroup(channelId), uid);
}

}  // namespace Lumenbay::Chat::Storage

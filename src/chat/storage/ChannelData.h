#pragma once

#include "chat/models/ChannelKey.h"
#include "chat/schema/Protobuf.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Lumenbay::Chat::Storage {

// The joined channels and what is known about them. Channel data records
// are held, not copied. Main thread only, like the whole client.
class ChannelData {
public:
    using ChannelDataPtr = std::shared_ptr<Protobuf::ChannelData>;

    static constexpr std::array<Models::ChannelType, 4> FixedChannelTypes{
        Models::ChannelType::WorldChat, Models::ChannelType::AllianceChat, Models::ChannelType::AllianceAnnounce,
        Models::ChannelType::CustomChat};

    // In join order, one per (type, id).
    const std::vector<Models::ChannelKey>& ChannelIds() const noexcept { return mChannelIds; }
    // By channel id; ascending id.
    const std::map<std::string, ChannelDataPtr>& ChannelDataMap() const noexcept { return mChannelDataMap; }
    const std::map<std::string, Protobuf::UserChannelSetting>& ChannelSetting() const noexcept { return mChannelSetting; }
    void SetChannelSetting(std::map<std::string, Protobuf::UserChannelSetting> settings) { mChannelSetting = std::move(settings); }
    const std::set<std::string>& StayOnTopChannelIds() const noexcept { return mStayOnTopChannelIds; }
    void SetStayOnTopChannelIds(std::set<std::string> ids) { mStayOnTopChannelIds = std::move(ids); }
    const std::set<std::string>& NoNotifyChannelIds() const noexcept { return mNoNotifyChannelIds; }
    void SetNoNotifyChannelIds(std::set<std::string> ids) { mNoNotifyChannelIds = std::move(ids); }

    // Keys of a type none of FixedChannelTypes, in join order.
    std::vector<Models::ChannelKey> DynamicChannelIds() const;
    std::vector<Models::ChannelKey> GroupChannels() const;

    bool IsInChannel(std::int32_t channelType, std::string_view channelId) const;
    // Keys whose type is neither private nor group.
    std::int32_t GetFixedChannelCount() const;
    static bool IsDynamicChannel(std::int32_t type);
    std::vector<std::string> GetChannelIds(std::int32_t type) const;

    // A channel already joined keeps its key and its data.
    void JoinChannel(std::int32_t channelType, std::string channelId, ChannelDataPtr channelData = nullptr);
    void ExitChannel(std::int32_t channelType, std::string_view channelId);
    // Stores data with a channel id, joined or not.
    void UpdateChannel(ChannelDataPtr data);

    std::vector<ChannelDataPtr> GetGroupChannelData() const;
    static bool IsOwner(const Protobuf::ChannelData* channelData, std::int64_t uid);
    static bool IsOwnerOrAdmins(const Protobuf::ChannelData* channelData, std::int64_t uid);
    bool HasGroupOwnerPermission(std::string_view channelId, std::int64_t uid) const;
    bool HasGroupOwnerOrAdminPermission(std::string_view channelId, std::int64_t uid) const;

    // Forgets the joined channels only.
    void Clear() {
        mChannelIds.clear();
        mJoined.clear();
    }

private:
    const Protobuf::ChannelData* FindGroup(std::string_view channelId) const;

    std::vector<Models::ChannelKey> mChannelIds;
    // The same keys, for lookups that every push makes.
    std::unordered_set<Models::ChannelKey> mJoined;
    std::map<std::string, ChannelDataPtr> mChannelDataMap;
    std::map<std::string, Protobuf::UserChannelSetting> mChannelSetting;
    std::set<std::string> mStayOnTopChannelIds;
    std::set<std::string> mNoNotifyChannelIds;
};

}  // namespace Lumenbay::Chat::Storage

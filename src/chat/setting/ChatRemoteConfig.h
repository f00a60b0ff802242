/*
 * Models the server's settings as a tree of plain structs, in which each struct ties its fields to
 * JSON keys through JsonMembers. ChatRemoteConfig is the root; its optional globalConfig holds
 * further optional sections, and those hold the numbers, flags, lists and texts. Code that reads a
 * setting walks down through the optionals and has to test each one before using it, or calls one
 * of the two lookups on the root, which do those tests themselves. Numbers and flags are plain
 * values starting at 0 or false, so absence can be seen for a section or list but not for a single
 * number.
 */
#pragma once

#include "chat/common/codec/JsonHelper.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// The remote chat configuration the server sends after login. Keys are the
// member names as the server writes them, misspellings included; absent
// sections, lists and maps stay none, told apart from empty ones.
namespace Lumenbay::Chat::Setting {

using Common::Codec::Member;
using AnyJson = Common::Codec::JsonHelper::Json;
using IntList = std::optional<std::vector<std::int32_t>>;
using Common::Codec::TextMap;

// A plain bool has no third state, so a reader of these flags can't tell a false the server sent
// from one that was never set. A default-built Switch has them all off.
struct Switch {
    bool enable_chat_at = false;
    bool enable_recieve_message = false;
    bool deny_channel_repeat = false;
    bool text_emoji_mixed_input = false;
    bool enable_chat_topic = false;
    // GlobalConfig uses the same key for a whole section of numbers and lists. This one is just
    // the flag, and the two are held apart, so either can be present without the other.
    bool message_auto_translate = false;
    bool enable_send_message = false;
    bool isShowNewMessageTip = false;
    bool track_auto_translate_switch = false;
    bool isShowNewMessageSeparator = false;
    bool headBox_and_messageBubble = false;
    bool isShowUnreadMessageTip = false;
    bool track_online_user_action = false;

    // Pairs the JSON key with the field it fills. C++ can't list a struct's fields by itself, so a
    // new field needs its own entry here as well as its declaration. The return type is deduced,
    // which means the body has to stay in the header where the code using it can see it.
    static constexpr auto JsonMembers() {
        return std::tuple{Member("enable_chat_at", &Switch::enable_chat_at),
                          Member("enable_recieve_message", &Switch::enable_recieve_message),
                          Member("deny_channel_repeat", &Switch::deny_channel_repeat),
                          Member("text_emoji_mixed_input", &Switch::text_emoji_mixed_input),
                          Member("enable_chat_topic", &Switch::enable_chat_topic),
                          Member("message_auto_translate", &Switch::message_auto_translate),
                          Member("enable_send_message", &Switch::enable_send_message),
                          Member("isShowNewMessageTip", &Switch::isShowNewMessageTip),
                          Member("track_auto_translate_switch", &Switch::track_auto_translate_switch),
                          Member("isShowNewMessageSeparator", &Switch::isShowNewMessageSeparator),
                          Member("headBox_and_messageBubble", &Switch::headBox_and_messageBubble),
                          Member("isShowUnreadMessageTip", &Switch::isShowUnreadMessageTip),
                          Member("track_online_user_action", &Switch::track_online_user_action)};
    }
};

// The numbers fall back to 0 when nothing sets them, while the list can also be none.
struct Global {
    std::int32_t imageCacheVersion = 0;
    std::int32_t android_load_more_message_delay_show = 0;
    // Test for a value before looping over it. None means no list was given, and a list with no
    // elements is a different, valid state.
    IntList systemUserIdArray;
    std::int32_t ios_load_more_message_delay_show = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("imageCacheVersion", &Global::imageCacheVersion),
                          Member("android_load_more_message_delay_show", &Global::android_load_more_message_delay_show),
                          Member("systemUserIdArray", &Global::systemUserIdArray),
                          Member("ios_load_more_message_delay_show", &Global::ios_load_more_message_delay_show)};
    }
};

// Both intervals start at 0, so code dividing by them or comparing against them must cope with
// that value.
struct MessageShow {
    std::int32_t mergeMessageTimeInterval = 0;
    std::int32_t intervalForShowMessageTime = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("mergeMessageTimeInterval", &MessageShow::mergeMessageTimeInterval),
                          Member("intervalForShowMessageTime", &MessageShow::intervalForShowMessageTime)};
    }
};

// The three lists are independent optionals, so one can be present while another is none. Having
// this section doesn't mean having any of its lists.
struct NotifyGame {
    IntList switchTabChannelTypeArray;
    IntList unreadAndAtChannelTypeArray;
    IntList newMessageChannelTypeArray;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("switchTabChannelTypeArray", &NotifyGame::switchTabChannelTypeArray),
                          Member("unreadAndAtChannelTypeArray", &NotifyGame::unreadAndAtChannelTypeArray),
                          Member("newMessageChannelTypeArray", &NotifyGame::newMessageChannelTypeArray)};
    }
};

struct AudioMessage {
    std::int32_t maxSeconds = 0;
    static constexpr auto JsonMembers() { return std::tuple{Member("maxSeconds", &AudioMessage::maxSeconds)}; }
};

// These are whole numbers and not flags, so values other than 0 and 1 can be held and a reader has
// to decide how to treat them.
struct Withdraw {
    std::int32_t canEdit = 0;
    std::int32_t canWithdraw = 0;
    static constexpr auto JsonMembers() {
        return std::tuple{Member("canEdit", &Withdraw::canEdit), Member("canWithdraw", &Withdraw::canWithdraw)};
    }
};

// The texts are optional one by one. A present but empty translate is still a value, so
// TranslateUrl hands back an empty string in that case and not none.
struct Url {
    std::optional<std::string> download;
    std::optional<std::string> assetCdn;
    std::optional<std::string> translate;
    std::optional<std::string> upload;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("download", &Url::download), Member("assetCdn", &Url::assetCdn),
                          Member("translate", &Url::translate), Member("upload", &Url::upload)};
    }
};

struct Track {
    std::int32_t debugSendOrRecieveDataFail = 0;
    // The underscore is part of the JSON key here. In ChatRemoteConfig the trailing underscore of
    // switch_ exists only in C++, and the key there is plain "switch".
    std::int32_t _switch = 0;
    std::int32_t switchAndConfig = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("debugSendOrRecieveDataFail", &Track::debugSendOrRecieveDataFail),
                          Member("_switch", &Track::_switch), Member("switchAndConfig", &Track::switchAndConfig)};
    }
};

// The counts start at 0 and the two lists at none, so a default-built section names no channel
// type at all.
struct MessageAutoTranslate {
    std::int32_t max_count_per_request = 0;
    std::int32_t history_count = 0;
    std::int32_t enter_chat_view_count = 0;
    IntList channel_type_array;
    IntList post_array;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("max_count_per_request", &MessageAutoTranslate::max_count_per_request),
                          Member("history_count", &MessageAutoTranslate::history_count),
                          Member("enter_chat_view_count", &MessageAutoTranslate::enter_chat_view_count),
                          Member("channel_type_array", &MessageAutoTranslate::channel_type_array),
                          Member("post_array", &MessageAutoTranslate::post_array)};
    }
};

// The send limit of one channel type.
struct ChatLimit {
    // All three limits start at 0. That differs from a channel type without an entry, for which
    // FindChatLimit returns null, so check the pointer first and the numbers after it.
    std::int32_t frequency = 0;       // seconds between two sends
    std::int32_t lordLevel = 0;       // lowest level allowed to send
    std::int32_t characterCount = 0;  // longest content, in UTF-16 units

    static constexpr auto JsonMembers() {
        return std::tuple{Member("frequency", &ChatLimit::frequency), Member("lordLevel", &ChatLimit::lordLevel),
                          Member("characterCount", &ChatLimit::characterCount)};
    }
};

struct ContactList {
    std::int32_t limitCount = 0;
    static constexpr auto JsonMembers() { return std::tuple{Member("limitCount", &ContactList::limitCount)}; }
};

// Field names begin with capitals because they repeat the keys letter for letter. The AtAll
// entries are numbers while the Topic and Reply entries are bools, so they can't be handled alike.
struct GmConfig {
    bool ChannelTopic = false;
    std::int32_t GroupVoteLevel = 0;
    std::int32_t AppId = 0;
    std::int32_t ChannelAtAll = 0;
    std::int32_t GroupOwnerAtAll = 0;
    bool AllowReply = false;
    std::int32_t GroupAdminAtAll = 0;
    std::int32_t GroupMemberAtAll = 0;
    bool GroupTopic = false;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("ChannelTopic", &GmConfig::ChannelTopic),
                          Member("GroupVoteLevel", &GmConfig::GroupVoteLevel), Member("AppId", &GmConfig::AppId),
                          Member("ChannelAtAll", &GmConfig::ChannelAtAll),
                          Member("GroupOwnerAtAll", &GmConfig::GroupOwnerAtAll),
                          Member("AllowReply", &GmConfig::AllowReply),
                          Member("GroupAdminAtAll", &GmConfig::GroupAdminAtAll),
                          Member("GroupMemberAtAll", &GmConfig::GroupMemberAtAll),
                          Member("GroupTopic", &GmConfig::GroupTopic)};
    }
};

// Sections are stored by value inside optionals, so copying a GlobalConfig copies the whole tree,
// and a pointer to a section lasts no longer than the object holding it.
struct GlobalConfig {
    std::optional<Setting::Global> global;
    std::optional<Setting::MessageShow> messageShow;
    IntList redDotChannelTypes;
    // The values stay as raw JSON, so no struct here fixes their shape and the code reading them
    // must check the type it finds. The two enableSend maps work the same way.
    std::optional<TextMap<AnyJson>> userSetting;
    std::optional<Setting::NotifyGame> notifyGame;
    std::optional<Setting::AudioMessage> audioMessage;
    std::optional<Setting::Withdraw> withdraw;
    std::optional<TextMap<AnyJson>> enableSendAudio;
    std::optional<Setting::Url> url;
    // The lists inside this map are plain vectors, so a channel type without a setting shows up as
    // a missing entry, while one with an empty list has an entry.
    std::optional<TextMap<std::vector<std::int32_t>>> channelMessageShowTypes;
    std::optional<Setting::Track> track;
    std::optional<Setting::MessageAutoTranslate> message_auto_translate;
    // Keyed by the decimal channel type: "1" world, "-1" private, ...
    std::optional<TextMap<ChatLimit>> chatLimit;
    std::optional<TextMap<AnyJson>> enableSendImage;
    std::optional<Setting::ContactList> contactList;

    // Most entries point at structs that have a JsonMembers of their own, and that nesting is how
    // the description reaches from this level down to single values.
    static constexpr auto JsonMembers() {
        return std::tuple{Member("global", &GlobalConfig::global),
                          Member("messageShow", &GlobalConfig::messageShow),
                          Member("redDotChannelTypes", &GlobalConfig::redDotChannelTypes),
                          Member("userSetting", &GlobalConfig::userSetting),
                          Member("notifyGame", &GlobalConfig::notifyGame),
                          Member("audioMessage", &GlobalConfig::audioMessage),
                          Member("withdraw", &GlobalConfig::withdraw),
                          Member("enableSendAudio", &GlobalConfig::enableSendAudio),
                          Member("url", &GlobalConfig::url),
                          Member("channelMessageShowTypes", &GlobalConfig::channelMessageShowTypes),
                          Member("track", &GlobalConfig::track),
                          Member("message_auto_translate", &GlobalConfig::message_auto_translate),
                          Member("chatLimit", &GlobalConfig::chatLimit),
                          Member("enableSendImage", &GlobalConfig::enableSendImage),
                          Member("contactList", &GlobalConfig::contactList)};
    }
};

struct ChatRemoteConfig {
    // `switch` is a keyword; the key keeps the name.
    std::optional<Setting::Switch> switch_;
    // TranslateUrl and FindChatLimit both start here, so without this section the first gives none
    // and the second null, whatever else was received.
    std::optional<Setting::GlobalConfig> globalConfig;
    std::optional<GmConfig> gm_config;

    // The key texts are the contract with the server. A C++ member can be renamed freely as long
    // as its text stays, as switch_ shows.
    static constexpr auto JsonMembers() {
        return std::tuple{Member("switch", &ChatRemoteConfig::switch_),
                          Member("globalConfig", &ChatRemoteConfig::globalConfig),
                          Member("gm_config", &ChatRemoteConfig::gm_config)};
    }

    // globalConfig.url.translate, when all of them are present.
    std::optional<std::string> TranslateUrl() const;
    // The send limit of a channel type, by its decimal text.
    const ChatLimit* FindChatLimit(std::int32_t channelType) const;
};

}  // namespace Lumenbay::Chat::Setting

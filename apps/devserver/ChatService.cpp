/*
 * Answers the chat traffic of the dev server from memory. CheckOpening vets the headers of a new
 * connection and Open registers it; frames then go to Receive, which unpacks the outer NetMsg, and
 * on to Answer, which parses the named request and acts on it. Nothing is sent from here: the
 * calls return serialized frames for the sender, pushes for other connections or a close code, and
 * the caller delivers them. Users, names, members and history are shared under one mutex. Closed
 * drops the connection but keeps names and history.
 */
#include "ChatService.h"

#include "chat/schema/Protobuf.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <memory>

namespace Corvel::Dev {

namespace pb = Lumenbay::Chat::Protobuf;

namespace {

constexpr std::int64_t kReportsPerDay = 3;
// Marks messages that answer no request; replies carry the id of their request instead.
constexpr std::int32_t kPushReqId = -1;
// All nine must be present and not empty at the opening, though only appId, roleId, signTime and
// sign have their values examined.
constexpr const char* kHeaderNames[] = {"appId", "pf", "roleId", "serverId", "appVersion",
                                        "sdkVersion", "requestId", "signTime", "sign"};

// Gives 32 lower-case digits. The case matters, because Sign hashes this text again and
// CheckOpening compares it byte for byte.
std::string Md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

// The whole text has to be one number in range: "", "12x", " 12" and "+12" fail, "-5" passes.
// After a failure the value is not to be used.
bool ParseInt64(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Wraps a message in the outer NetMsg that Receive unpacks on the way in. The payload is
// serialized on its own first, and the name tells the receiver which type to parse it as.
std::string Envelope(const std::string& name, const google::protobuf::Message& payload, std::int32_t reqId) {
    pb::NetMsg net;
    net.set_msgid(name);
    net.set_msgdata(payload.SerializeAsString());
    net.set_reqid(reqId);
    return net.SerializeAsString();
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Ok(pb::CommonResult* result) { result->set_success(true); }

// The remote configuration handed to every client: one send every two
// seconds per channel type, at most 500 units of text.
std::string RemoteConfiguration() {
    nlohmann::json limits = nlohmann::json::object();
    for (const char* type : {"1", "2", "3", "-1", "-2"}) {
        limits[type] = {{"frequency", 2}, {"lordLevel", 0}, {"characterCount", 500}};
    }
    return nlohmann::json{{"chatLimit", limits}}.dump();
}

}  // namespace

ChatService::ChatService(std::int32_t appId, std::string secret, std::function<void(std::string_view)> log)
    : mAppId(appId), mSecret(std::move(secret)), mLog(std::move(log)) {}

// Touches the history and the id counter without locking, so the caller must hold mMutex, as
// Answer does on a join.
void ChatService::SeedChannel(const std::string& channel, std::int32_t type) {
    // A channel starts with a welcome: the chat core reports itself ready
    // only after a first page of history.
    auto& history = mHistory[channel];
    // Only an empty channel gets the welcome, so later joins do not add another.
    if (!history.empty()) return;
    pb::MessageInfo info;
    info.mutable_commonpart()->set_channeltype(type);
    info.mutable_commonpart()->set_channelid(channel);
    info.mutable_commonpart()->set_content("Welcome to " + channel + ".");
    info.mutable_commonpart()->set_senderuserid(kSystemSender);
    // One counter serves all channels, so a message id is unique across them and HistoryMsgReq can
    // look messages up by id alone.
    info.mutable_serverpart()->set_messageid(++mNextMessageId);
    info.mutable_serverpart()->set_servertime(NowMs());
    // Kept as serialized MessageInfo, the same form SendMessageReq stores, so a history answer can
    // parse either kind of record straight into its list.
    history.push_back({info.SerializeAsString(), mNextMessageId, kSystemSender, "system"});
}

// Closed and parts of Answer call this while holding mMutex, so the log function must not call
// back into the service.
void ChatService::Log(const std::string& line) const {
    if (mLog) mLog(line);
}

// Hashes the app and role ids together, then that hash's hex text with the time and the secret.
// For app 7, role 42 and time 1000 the inner text is "742" and the outer one is its 32 digits,
// then "1000", then the secret.
std::string ChatService::Sign(std::string_view appId, std::string_view roleId, std::string_view signTime,
                              std::string_view secret) {
    return Md5Hex(Md5Hex(std::string(appId) + std::string(roleId)) + std::string(signTime) + std::string(secret));
}

// Reads only the app id and the secret, which are set at construction, and therefore takes no
// lock.
bool ChatService::CheckOpening(const Headers& headers) const {
    // HTTP field names are case-insensitive: keyed by their lower case.
    const auto lower = [](std::string_view name) {
        std::string folded(name);
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return folded;
    };
    std::map<std::string, std::string> values;
    // emplace keeps the first value when a field is sent twice.
    for (const auto& [name, value] : headers) values.emplace(lower(name), value);
    // The index operator would insert an empty entry for an absent name, so this is used only
    // after the loop below has found every required field.
    const auto value = [&](std::string_view name) -> const std::string& { return values[lower(name)]; };
    for (const char* name : kHeaderNames) {
        const auto it = values.find(lower(name));
        if (it == values.end() || it->second.empty()) return false;
    }
    std::int64_t appId = 0, roleId = 0, signTime = 0;
    if (!ParseInt64(value("appId"), appId) || appId != mAppId) return false;
    if (!ParseInt64(value("roleId"), roleId) || !ParseInt64(value("signTime"), signTime)) return false;
    // Signs the texts as they were sent, not the parsed numbers: an appId of "007" passes as 7,
    // but its signature has to cover "007".
    const std::string expected = Sign(value("appId"), value("roleId"), value("signTime"), mSecret);
    const std::string& given = value("sign");
    // The lengths are compared first because CRYPTO_memcmp reads the same count from both sides;
    // its running time does not depend on where they differ.
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::vector<std::string> ChatService::Open(int id, std::int64_t roleId) {
    {
        // The lock covers only the registration; logging and building the two pushes need no
        // shared state.
        std::lock_guard lock(mMutex);
        mUsers[id] = roleId;
    }
    Log("chat: connection " + std::to_string(id) + " opened");
    pb::LoginResultPush login;
    Ok(login.mutable_result());
    login.set_appid(mAppId);
    login.set_uid(roleId);
    login.set_clientid("devserver-" + std::to_string(id));
    return {Envelope("LoginResultPush", login, kPushReqId), Envelope("InitPush", pb::InitPush(), kPushReqId)};
}

void ChatService::Closed(int id) {
    std::lock_guard lock(mMutex);
    mUsers.erase(id);
    // Taken out of every channel, so later messages produce no pushes for a connection that is
    // gone.
    for (auto& [channel, members] : mMembers) members.erase(id);
    Log("chat: connection " + std::to_string(id) + " closed");
}

// The outcome either asks for the connection to be closed or carries what is to be sent. Oversized
// and unparsable frames are turned away before any shared state is touched.
ChatService::Outcome ChatService::Receive(int id, std::span<const std::uint8_t> frame) {
    Outcome outcome;
    if (frame.size() > kMaxFrameBytes) {
        outcome.close = kCloseUnreadable;
        return outcome;
    }
    pb::NetMsg net;
    if (!net.ParseFromArray(frame.data(), static_cast<int>(frame.size()))) {
        Log("chat: connection " + std::to_string(id) + " sent a frame that does not parse");
        outcome.close = kCloseUnreadable;
        return outcome;
    }
    try {
        // The payload is passed as a view into net, which stays alive until Answer returns.
        return Answer(id, net.msgid(), net.reqid(), net.msgdata());
    } catch (const std::exception&) {
        Log("chat: connection " + std::to_string(id) + " sent a request that could not be answered");
        // Replies gathered so far are lost along with Answer's own outcome, but changes it had
        // already made to names, members or history remain.
        outcome = {};
        outcome.close = kCloseUnreadable;
        return outcome;
    }
}

ChatService::Outcome ChatService::Answer(int id, const std::string& name, std::int32_t reqId, std::string_view payload) {
    Outcome outcome;
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    // Only names ending in "Req" are looked up, so an answer or push type sent by a client counts
    // as unknown even though the pool has it.
    const google::protobuf::Descriptor* type =
        name.ends_with("Req") ? pool->FindMessageTypeByName("protobuf." + name) : nullptr;
    if (type == nullptr) {
        // The name comes from the client, so no more than 64 characters of it go into the log.
        Log("chat: connection " + std::to_string(id) + " sent the unknown message " + std::string(name.substr(0, 64)));
        outcome.close = kCloseUnreadable;
        return outcome;
    }
    // The generated factory creates the generated class for the name, which is what makes the
    // static casts in the branches below valid.
    std::unique_ptr<google::protobuf::Message> request(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
    if (!request->ParseFromArray(payload.data(), static_cast<int>(payload.size()))) {
        Log("chat: connection " + std::to_string(id) + " sent a " + name + " that does not parse");
        outcome.close = kCloseUnreadable;
        return outcome;
    }
    Log("chat: connection " + std::to_string(id) + " " + name);
    // Drops the three letters of "Req", so "ConfigReq" is answered by "ConfigRet".
    const std::string stem = name.substr(0, name.size() - 3);
    // Repeats the request's id, by which the client can match the answer to its question.
    auto reply = [&](const google::protobuf::Message& message) {
        outcome.replies.push_back(Envelope(stem + "Ret", message, reqId));
    };

    // Held until the return, so each request changes the shared maps as one step; parsing was
    // finished before it.
    std::lock_guard lock(mMutex);
    // A connection that Open has not registered acts as user 0.
    const std::int64_t self = mUsers.count(id) ? mUsers[id] : 0;
    if (name == "ConfigReq") {
        const auto& req = static_cast<const pb::ConfigReq&>(*request);
        // An empty name leaves the one already known in place.
        if (!req.userinfo().username().empty()) mUserNames[self] = req.userinfo().username();
        pb::ConfigRet ret;
        Ok(ret.mutable_result());
        ret.set_config(RemoteConfiguration());
        reply(ret);
    } else if (name == "JoinChannelReq") {
        const auto& req = static_cast<const pb::JoinChannelReq&>(*request);
        pb::JoinChannelRet ret;
        for (const auto& want : req.joinreqlist()) {
            // Without an id of its own the channel is named after app and type, so everyone of app
            // 7 asking for type 1 meets in "C7_1".
            const std::string channel = want.has_channelid()
                                            ? want.channelid()
                                            : "C" + std::to_string(mAppId) + "_" + std::to_string(want.channeltype());
            mMembers[channel].insert(id);
            // Seeded before the answer goes out, so a history request that follows finds at least
            // the welcome.
            SeedChannel(channel, want.channeltype());
            auto* result = ret.add_joinresultlist();
            Ok(result->mutable_result());
            result->set_channeltype(want.channeltype());
            result->set_channelid(channel);
        }
        reply(ret);
    } else if (name == "ExitChannelReq") {
        const auto& req = static_cast<const pb::ExitChannelReq&>(*request);
        pb::ExitChannelRet ret;
        for (const auto& channel : req.channellist()) {
            // Looked up rather than indexed, so leaving an unknown channel creates no entry; it is
            // still answered as a success.
            if (const auto it = mMembers.find(channel.channelid()); it != mMembers.end()) it->second.erase(id);
            auto* result = ret.add_channellist();
            Ok(result->mutable_result());
            result->set_channeltype(channel.channeltype());
            result->set_channelid(channel.channelid());
        }
        reply(ret);
    } else if (name == "HistoryMsgIdReq") {
        const auto& req = static_cast<const pb::HistoryMsgIdReq&>(*request);
        pb::HistoryMsgIdRet ret;
        for (const auto& [channel, since] : req.channelmsgidmap()) {
            auto* list = ret.add_channelmsglist();
            Ok(list->mutable_result());
            list->set_channelid(channel);
            list->set_readmark(-1);
            if (const auto it = mHistory.find(channel); it != mHistory.end()) {
                for (const auto& record : it->second) {
                    // Strictly newer only: with messages 4, 5 and 6 and a mark of 5 just 6 is
                    // listed. An unknown channel gets an empty list.
                    if (record.messageId > since) list->add_msgidlist(record.messageId);
                }
            }
        }
        reply(ret);
    } else if (name == "HistoryMsgReq") {
        const auto& req = static_cast<const pb::HistoryMsgReq&>(*request);
        const std::set<std::int64_t> wanted(req.msgidlist().begin(), req.msgidlist().end());
        pb::HistoryMsgRet ret;
        Ok(ret.mutable_result());
        // The request gives ids without channels, so all histories are searched; ids found nowhere
        // are simply absent from the answer.
        for (const auto& [channel, records] : mHistory) {
            for (const auto& record : records) {
                if (!wanted.count(record.messageId)) continue;
                ret.add_msglist()->ParseFromString(record.info);
                // Keyed by sender, so several messages of one user share an entry, and the name
                // from the record visited last stands.
                auto& sender = (*ret.mutable_sendusermap())[record.senderId];
                sender.set_userid(record.senderId);
                sender.mutable_userinfo()->set_userid(record.senderId);
                sender.mutable_userinfo()->set_username(record.senderName);
            }
        }
        reply(ret);
    } else if (name == "SendMessageReq") {
        const auto& req = static_cast<const pb::SendMessageReq&>(*request);
        pb::SendMessageRet ret;
        Ok(ret.mutable_result());
        ret.mutable_serverpart()->set_messageid(++mNextMessageId);
        ret.mutable_serverpart()->set_servertime(NowMs());
        pb::NewMessagePush push;
        *push.mutable_messageinfo()->mutable_commonpart() = req.commonpart();
        // Overwrites whatever sender the client filled in with the role its connection was opened
        // for.
        push.mutable_messageinfo()->mutable_commonpart()->set_senderuserid(self);
        *push.mutable_messageinfo()->mutable_serverpart() = ret.serverpart();
        const std::string channel = req.commonpart().channelid();
        auto& history = mHistory[channel];
        // Stored only now that both parts are filled in, so history later returns the same message
        // the push delivers.
        history.push_back({push.messageinfo().SerializeAsString(), mNextMessageId, self, mUserNames[self]});
        // Trimmed after the append, so the oldest message makes room and the limit holds again.
        if (history.size() > kHistoryPerChannel) history.pop_front();
        push.mutable_senderinfo()->set_userid(self);
        push.mutable_senderinfo()->mutable_userinfo()->set_userid(self);
        push.mutable_senderinfo()->mutable_userinfo()->set_username(mUserNames[self]);
        reply(ret);
        // Serialized once, since every receiver gets the same bytes.
        const std::string pushed = Envelope("NewMessagePush", push, kPushReqId);
        for (const int other : mMembers[channel]) {
            // The sender learns the new id and time from its own answer and gets no push.
            if (other != id) outcome.pushes.emplace_back(other, pushed);
        }
    } else if (name == "WSPingReq") {
        const auto& req = static_cast<const pb::WSPingReq&>(*request);
        pb::WSPingRet ret;
        ret.set_appid(req.appid());
        ret.set_userid(req.userid());
        // Sends the client's own ping time back rather than the server's clock, so the client can
        // measure the round trip.
        ret.set_pongtime(req.pingtime());
        reply(ret);
    } else if (name == "UserInfoReq") {
        const auto& req = static_cast<const pb::UserInfoReq&>(*request);
        pb::UserInfoRet ret;
        for (const std::int64_t user : req.useridlist()) {
            auto* result = ret.add_resultlist();
            Ok(result->mutable_result());
            result->set_userid(user);
            result->mutable_userinfo()->set_userid(user);
            // Looked up without inserting; a user who has not given a name gets one made from the
            // id, such as "user42".
            const auto known = mUserNames.find(user);
            result->mutable_userinfo()->set_username(known != mUserNames.end() ? known->second
                                                                               : "user" + std::to_string(user));
        }
        reply(ret);
    } else if (name == "UpdateUserInfoReq") {
        const auto& req = static_cast<const pb::UpdateUserInfoReq&>(*request);
        // Stored as given, so here an empty name does replace the old one, unlike in ConfigReq.
        mUserNames[self] = req.userinfo().username();
        pb::UpdateUserInfoRet ret;
        Ok(ret.mutable_result());
        ret.set_userid(self);
        reply(ret);
    } else if (name == "ReportRemainReq") {
        // The reports a user may still make today; nothing here counts them.
        pb::ReportRemainRet ret;
        Ok(ret.mutable_result());
        ret.set_remaintimes(kReportsPerDay);
        reply(ret);
    } else {
        // Everything else the client may ask: its answer, unsuccessful.
        const google::protobuf::Descriptor* answerType = pool->FindMessageTypeByName("protobuf." + stem + "Ret");
        const google::protobuf::FieldDescriptor* result = answerType ? answerType->FindFieldByName("result") : nullptr;
        // Besides existing, the field must be of type CommonResult, because the cast below relies
        // on it.
        if (result == nullptr || result->message_type() != pb::CommonResult::descriptor()) {
            Log("chat: connection " + std::to_string(id) + " " + name + " has no answer here");
            // Neither a reply nor a close code is set, so the connection stays open and the
            // request goes unanswered.
            return outcome;
        }
        std::unique_ptr<google::protobuf::Message> answer(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(answerType)->New());
        auto* head = static_cast<pb::CommonResult*>(answer->GetReflection()->MutableMessage(answer.get(), result));
        head->set_success(false);
        head->set_opcode(pb::CommonInvalidOpCode);
        head->set_extramsg("not served by the dev server");
        reply(*answer);
    }
    return outcome;
}

}  // namespace Corvel::Dev

// The dev server's chat service without sockets: its opening check and
// what it makes of received frames.
#include "ChatService.h"

#include "chat/schema/Protobuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

namespace pb = Lumenbay::Chat::Protobuf;
using Corvel::Dev::ChatService;

// Builds what a client would send: the message name, the inner bytes and a request id in one
// envelope. The inner bytes are not checked, so a test can pass some that do not parse.
std::string Frame(const std::string& name, const std::string& payload, int reqId = 9) {
    pb::NetMsg net;
    net.set_msgid(name);
    net.set_msgdata(payload);
    net.set_reqid(reqId);
    return net.SerializeAsString();
}

// The span only views the frame's bytes, so the string must live through the call; a temporary
// passed by a caller does.
ChatService::Outcome Receive(ChatService& service, int id, const std::string& frame) {
    return service.Receive(id, std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
}

pb::NetMsg Envelope(const std::string& frame) {
    pb::NetMsg net;
    EXPECT_TRUE(net.ParseFromString(frame));
    return net;
}

TEST(ChatService, TheOpeningNeedsEveryHeaderTheAppIdAndTheSign) {
    const ChatService service(7, "secret");
    const auto good = [] {
        const std::string sign = ChatService::Sign("7", "42", "1700000000000", "secret");
        return ChatService::Headers{{"appId", "7"},       {"roleId", "42"},    {"serverId", "3"},
                                    {"appVersion", "1"},  {"sdkVersion", "2"}, {"pf", "android"},
                                    {"requestId", "1"},   {"signTime", "1700000000000"}, {"sign", sign}};
    };
    EXPECT_TRUE(service.CheckOpening(good()));
    // Header names must match in lower and in upper case. Only the names are folded; the values
    // stay as they were, so the sign still fits.
    for (const auto fold : {::tolower, ::toupper}) {
        auto headers = good();
        for (auto& [n, v] : headers) std::transform(n.begin(), n.end(), n.begin(), fold);
        EXPECT_TRUE(service.CheckOpening(headers)) << headers.front().first;
    }
    // md5(md5("742") + "1700000000000" + "secret"), by md5sum.
    EXPECT_EQ(ChatService::Sign("7", "42", "1700000000000", "secret"), "5945ec1748843c6b163680a6017c141a");

    // Each change alone must fail. The first sign differs from the right one in its last digit
    // only, 0 for 1. The sign is not made from pf or requestId, so their empty values have to be
    // refused by a check of their own.
    const std::pair<const char*, std::string> changes[] = {
        {"sign", "59a7cd61f8d1d30bf0f753d1c0ebd250"}, {"sign", ""}, {"appId", "8"}, {"roleId", "4x"},
        {"signTime", "1700000000001"}, {"pf", ""}, {"requestId", ""},
    };
    for (const auto& [name, value] : changes) {
        auto headers = good();
        for (auto& [n, v] : headers)
            if (n == name) v = value;
        EXPECT_FALSE(service.CheckOpening(headers)) << name << "=" << value;
    }
    // Leaves out one header at a time from a fresh list, so each of the nine is shown to be
    // required.
    for (std::size_t drop = 0; drop < good().size(); ++drop) {
        auto headers = good();
        headers.erase(headers.begin() + static_cast<long>(drop));
        EXPECT_FALSE(service.CheckOpening(headers)) << good()[drop].first;
    }
}

TEST(ChatService, FramesItCannotTakeCloseWith1007) {
    ChatService service(7, "secret");
    service.Open(1, 42);
    // The byte strings get an explicit length so that the exact bytes are used. In the last case
    // 0x0a announces a length-delimited field 1, and 0xff 0x01 gives its length as 127 + 128 =
    // 255, with no bytes after it, so the parse fails although the envelope around it is good.
    const std::string cases[] = {
        std::string("\xff\xff\xff\xff", 4),                        // no envelope
        Frame("NoSuchReq", ""),                                   // no such request
        Frame("NewMessagePush", ""),                              // not a request
        Frame("SendMessageReq", std::string("\x0a\xff\x01", 3)),  // a payload that does not read
    };
    for (const auto& frame : cases) {
        const auto outcome = Receive(service, 1, frame);
        EXPECT_EQ(outcome.close, ChatService::kCloseUnreadable);
        EXPECT_TRUE(outcome.replies.empty());
    }
    // One byte over the limit is enough to be refused.
    const std::string big(ChatService::kMaxFrameBytes + 1, '\0');
    EXPECT_EQ(Receive(service, 1, big).close, ChatService::kCloseUnreadable);
}

TEST(ChatService, OtherRequestsGetTheirAnswerUnsuccessful) {
    ChatService service(7, "secret");
    service.Open(1, 42);
    // A request that is known but not served still gets a reply under the matching Ret name and
    // with the same request id, 12, so the caller can pair the two. A close of 0 means the
    // connection stays open.
    const auto outcome = Receive(service, 1, Frame("EmojiConfigReq", "", 12));
    ASSERT_EQ(outcome.replies.size(), 1u);
    EXPECT_EQ(outcome.close, 0);
    const auto net = Envelope(outcome.replies[0]);
    EXPECT_EQ(net.msgid(), "EmojiConfigRet");
    EXPECT_EQ(net.reqid(), 12);
    pb::EmojiConfigRet ret;
    ASSERT_TRUE(ret.ParseFromString(net.msgdata()));
    EXPECT_FALSE(ret.result().success());
}

TEST(ChatService, HistoryKeepsTheLatestMessagesOfAChannel) {
    ChatService service(7, "secret");
    service.Open(1, 42);
    pb::SendMessageReq send;
    send.mutable_commonpart()->set_channelid("C7_w");
    // Sends five messages more than a channel keeps. Ids count up from 1001, so 1001 to 1005 drop
    // out, 1006 is the oldest left and the newest is 1000 plus the number sent.
    for (std::size_t i = 0; i < ChatService::kHistoryPerChannel + 5; ++i) Receive(service, 1, Frame("SendMessageReq", send.SerializeAsString()));
    pb::HistoryMsgIdReq ids;
    (*ids.mutable_channelmsgidmap())["C7_w"] = 0;
    const auto outcome = Receive(service, 1, Frame("HistoryMsgIdReq", ids.SerializeAsString()));
    ASSERT_EQ(outcome.replies.size(), 1u);
    pb::HistoryMsgIdRet ret;
    ASSERT_TRUE(ret.ParseFromString(Envelope(outcome.replies[0]).msgdata()));
    ASSERT_EQ(ret.channelmsglist_size(), 1);
    const auto& list = ret.channelmsglist(0).msgidlist();
    ASSERT_EQ(static_cast<std::size_t>(list.size()), ChatService::kHistoryPerChannel);
    EXPECT_EQ(list[0], 1006);  // the first five are gone
    EXPECT_EQ(*list.rbegin(), 1000 + static_cast<std::int64_t>(ChatService::kHistoryPerChannel) + 5);
}

}  // namespace

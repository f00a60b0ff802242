/*
 * Exercises the chat transport against fake sockets, from the signed opening headers to the end of
 * a request. Make builds a transport around a fake socket factory and counting callbacks, and
 * MakeOpen also connects it and opens its socket. Request sends a ConfigReq by default and
 * LastReqId reads the id off the written frame; Deliver then feeds in an answer and calls Update,
 * which hands it to the waiting Heard or to pushes. Heartbeats and reconnects come due only as
 * Frames advances the manual clock.
 */
#include "chat/models/CError.h"
#include "chat/net/websocket/PBNames.h"
#include "chat/net/websocket/Transport.h"
#include "chat/schema/RequestIdCounter.h"
#include "support/Command.h"
#include "chat/net/TransportFixture.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Lumenbay::Chat::Net::Websocket {
namespace {

using namespace std::chrono_literals;
using Chat::Testing::FakeSockets;
using Chat::Testing::FakeWebSocket;
using Chat::Testing::TestConfig;

// What one request heard.
struct Heard {
    int successes = 0;
    int errors = 0;
    std::shared_ptr<const Models::IResponse<Object>> data;
    std::int32_t errorCode = 0;
    std::string errorMessage;

    // The callback keeps a pointer to this object, so a Heard must stay at its address and outlive
    // the request it waits for.
    OnSuccess<Object> Success() {
        return [this](std::shared_ptr<const Models::IResponse<Object>> d) {
            ++successes;
            data = std::move(d);
        };
    }
    OnError Error() {
        return [this](std::int32_t code, const std::string& msg) {
            ++errors;
            errorCode = code;
            errorMessage = msg;
        };
    }
};

class TransportTest : public Chat::Testing::ChatFrameFixture {
protected:
    // The last argument pins the signing time to 1700000000123, which the header test expects back
    // as signTime. The other callbacks capture the fixture and record into it.
    std::shared_ptr<Transport> Make(Config config = TestConfig()) {
        return Transport::Create(
            std::move(config), [this](std::shared_ptr<const Models::IResponse<Object>> push) { pushes.push_back(push); },
            sockets.Creator(), [this] { ++heartbeats; }, [this] { ++reconnects; }, [] { return 1'700'000'000'123; });
    }
    // A transport whose socket is open.
    std::shared_ptr<Transport> MakeOpen() {
        auto transport = Make();
        transport->Connect();
        sockets.Last().Open();
        return transport;
    }
    void Request(Transport& transport, Heard& heard, const std::string& name = std::string(PBNames::ConfigReq)) {
        transport.SendAsync<Object>(name, Protobuf::ConfigReq(), heard.Success(), heard.Error());
    }
    // Needs at least one written frame, since the index is size minus one. Read it right after the
    // request of interest, because a later send becomes the last frame.
    std::int32_t LastReqId() { return sockets.Last().Sent(sockets.Last().sent.size() - 1).reqid(); }
    // Receive only hands the frame to the fake socket; it takes the Update that follows to reach
    // the callbacks.
    void Deliver(Transport& transport, const std::string& name, const google::protobuf::Message& payload, std::int32_t id) {
        sockets.Last().Receive(name, payload, id);
        transport.Update();
    }

    FakeSockets sockets;
    std::vector<std::shared_ptr<const Models::IResponse<Object>>> pushes;
    int heartbeats = 0;
    int reconnects = 0;
};

TEST_F(TransportTest, HeadersAreSignedInOrderAndRequestIdsContinueAcrossTransports) {
    Heard heard;
    auto first = MakeOpen();
    const Headers& headers = sockets.Last().headers;
    std::vector<std::string> names;
    for (const auto& [name, value] : headers) names.push_back(name);
    // The order is compared on the plain sequence, before the headers go into a map that would
    // sort them by name.
    EXPECT_EQ(names, (std::vector<std::string>{"appId", "roleId", "serverId", "appVersion", "sdkVersion", "pf", "requestId",
                                               "signTime", "sign"}));
    std::map<std::string, std::string> values(headers.begin(), headers.end());
    EXPECT_EQ(values["appId"], "7");
    EXPECT_EQ(values["roleId"], "42");
    EXPECT_EQ(values["serverId"], "3");
    EXPECT_EQ(values["pf"], "Linux");
    EXPECT_EQ(values["signTime"], "1700000000123");
    EXPECT_EQ(sockets.Last().url, "ws://127.0.0.1:1/chat");
    for (const auto& [name, value] : headers) EXPECT_EQ(value.find("s3cr3t"), std::string::npos) << name;

    // The header and the requests draw ids from one counter that outlives a transport. If the
    // header held 10, the request would carry 11, the second transport's header 12 and its request
    // 13. Reading the start from the header keeps the test independent of ids used by earlier
    // tests.
    const int header = std::stoi(values["requestId"]);
    Request(*first, heard);
    EXPECT_EQ(LastReqId(), header + 1);

    auto second = MakeOpen();
    EXPECT_EQ(std::stoi(std::map<std::string, std::string>(sockets.Last().headers.begin(), sockets.Last().headers.end())["requestId"]),
              header + 2);
    Request(*second, heard);
    EXPECT_EQ(LastReqId(), header + 3);
}

TEST_F(TransportTest, SignMatchesTheReferenceDigest) {
    // md5sum of "742", then of that digest, "1700000000123" and "s".
    const auto inner = Framework::Testing::RunCommand("printf '742' | md5sum").output.substr(0, 32);
    // md5sum prints a file name after the digest, so only the first 32 characters, the hex digits,
    // are kept.
    const auto outer = Framework::Testing::RunCommand("printf '" + inner + "1700000000123s' | md5sum").output.substr(0, 32);
    // A command that printed too little leaves a shorter string, which stops the test here instead
    // of being compared.
    ASSERT_EQ(outer.size(), 32u);
    EXPECT_EQ(Transport::Sign("7", "42", "1700000000123", "s"), outer);
}

struct ConverterRow {
    std::string name;
    bool push;
    std::string source;
};

// Columns are split on whitespace, so an empty one would shift the next into its place. A file
// that cannot be opened gives no rows, and a blank line gives a row without a name; the caller's
// check on the row count notices both.
std::vector<ConverterRow> ReadConverterTable() {
    std::ifstream in(CORVEL_CHAT_TEST_DIR "/net/converters.tsv");
    std::vector<ConverterRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ConverterRow row;
        std::string kind;
        fields >> row.name >> kind >> row.source;
        row.push = kind == "push";
        rows.push_back(row);
    }
    return rows;
}

// The payload of `name` with a failing result head where it has one.
std::unique_ptr<google::protobuf::Message> PayloadOf(const std::string& name) {
    // The lookup takes the full name with its package, and an unknown name gives a null pointer
    // that the caller asserts on.
    const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("protobuf." + name);
    if (!descriptor) return nullptr;
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    // A field called result counts only when it is a message; payloads without one are returned as
    // New made them, empty.
    if (const auto* field = descriptor->FindFieldByName("result");
        field && field->type() == google::protobuf::FieldDescriptor::TYPE_MESSAGE) {
        // The flag says success while the code says denied. The rows marked Head expect IsSuccess
        // to be false, so they prove that the code decides and not the flag.
        Protobuf::CommonResult head;
        head.set_success(true);
        head.set_opcode(Protobuf::CommonPermissionDenied);
        head.set_extramsg("denied");
        message->GetReflection()->MutableMessage(message.get(), field)->CopyFrom(head);
    }
    return message;
}

TEST_F(TransportTest, EveryNameHasItsConverterAndResultSource) {
    const auto rows = ReadConverterTable();
    ASSERT_EQ(rows.size(), 66u);
    Transformer::Response::Push::PushTransformer pushTransformer;
    Transformer::Response::Common::CommonResponseTransformer responseTransformer;
    std::set<std::string> pushNames, responseNames;
    // Rows are split by kind and compared as sets with the registered converters, so a name that
    // stands on one side only fails the test, whether the table or the code lacks it.
    for (const auto& row : rows) (row.push ? pushNames : responseNames).insert(row.name);
    std::set<std::string> registeredPushes, registeredResponses;
    for (const auto& [name, converter] : pushTransformer.Converters) registeredPushes.insert(name);
    for (const auto& [name, converter] : responseTransformer.Converters) registeredResponses.insert(name);
    EXPECT_EQ(registeredPushes, pushNames);
    EXPECT_EQ(registeredResponses, responseNames);

    // Requests that a push leaves waiting outlive their iteration.
    std::deque<Heard> allHeard;
    // Declared after allHeard so that it is destroyed first: dropping a transport ends its waiting
    // requests through their error callbacks, which still write into those elements. The deque
    // matters too, as growing it leaves earlier elements where they are, while a vector could move
    // them away from the captured pointers.
    auto transport = MakeOpen();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto payload = PayloadOf(row.name);
        ASSERT_TRUE(payload);
        Heard& heard = allHeard.emplace_back();
        Request(*transport, heard);
        const std::int32_t id = LastReqId();
        // Pushes of earlier rows are removed, so the expected size of one speaks for this row
        // alone.
        pushes.clear();
        // A push carries the waiting request's id and must not answer it.
        Deliver(*transport, row.name, *payload, id);
        std::shared_ptr<const Models::IResponse<Object>> got;
        if (row.push) {
            ASSERT_EQ(pushes.size(), 1u);
            EXPECT_EQ(heard.successes + heard.errors, 0);
            got = pushes[0];
        } else {
            EXPECT_TRUE(pushes.empty());
            ASSERT_EQ(heard.successes, 1);
            got = heard.data;
        }
        ASSERT_TRUE(got && got->Data());
        EXPECT_EQ(got->Data()->GetDescriptor()->name(), row.name);
        const auto& result = *got->Result();
        if (row.source == "Head") {
            EXPECT_FALSE(got->IsSuccess());
            EXPECT_EQ(result.Code, Protobuf::CommonPermissionDenied);
            EXPECT_EQ(result.Message, "denied");
        } else if (row.source == "Default") {
            EXPECT_TRUE(got->IsSuccess());
            EXPECT_EQ(result.Code, Protobuf::CommonSuccess);
            EXPECT_EQ(result.Message, "Default");
        } else {
            EXPECT_TRUE(got->IsSuccess());
            EXPECT_TRUE(result.Success);
            EXPECT_EQ(result.Message, "");
        }
    }
}

// Both requests get a ConfigRet. The first asked for that type and succeeds, while the second
// asked for a JoinChannelRet, so the mismatch is reported as NotLogin and its success callback
// stays silent.
TEST_F(TransportTest, AnAnswerOfAnotherTypeEndsTheRequestInItsErrorPart) {
    auto transport = MakeOpen();
    int configs = 0, joins = 0;
    Heard wrong;
    std::shared_ptr<const Models::IResponse<Protobuf::ConfigRet>> config;
    transport->SendAsync<Protobuf::ConfigRet>(std::string(PBNames::ConfigReq), Protobuf::ConfigReq(), [&](auto d) {
        ++configs;
        config = d;
    });
    const auto first = LastReqId();
    transport->SendAsync<Protobuf::JoinChannelRet>(
        std::string(PBNames::JoinChannelReq), Protobuf::JoinChannelReq(), [&](auto) { ++joins; }, wrong.Error());
    const auto second = LastReqId();
    Protobuf::ConfigRet answer;
    answer.set_config("{}");
    Deliver(*transport, "ConfigRet", answer, first);
    Deliver(*transport, "ConfigRet", answer, second);
    EXPECT_EQ(configs, 1);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Data().config(), "{}");
    EXPECT_EQ(joins, 0);
    EXPECT_EQ(wrong.errors, 1);
    EXPECT_EQ(wrong.errorCode, Models::CError::NotLogin.Code());
    EXPECT_EQ(wrong.errorMessage, Models::CError::NotLogin.Message());
    // It has ended: the right answer coming late finds nothing.
    Deliver(*transport, "JoinChannelRet", Protobuf::JoinChannelRet(), second);
    // The sum is still one, so the late answer called neither part a second time.
    EXPECT_EQ(joins + wrong.errors, 1);
}

TEST_F(TransportTest, StrayFramesAreDroppedAndLaterOnesStillAnswer) {
    auto transport = MakeOpen();
    Heard late, waiting;
    Request(*transport, late);
    const auto lateId = LastReqId();
    Deliver(*transport, "ConfigRet", Protobuf::ConfigRet(), lateId);
    ASSERT_EQ(late.successes, 1);
    Request(*transport, waiting);
    const auto waitingId = LastReqId();
    // Logging so far is discarded, because the exact line counts below concern the stray frames
    // alone.
    logLines.clear();

    Deliver(*transport, "ConfigRet", Protobuf::ConfigRet(), lateId);        // double
    Deliver(*transport, "ConfigRet", Protobuf::ConfigRet(), waitingId + 99);  // unknown id
    Deliver(*transport, "NoSuchRet", Protobuf::ConfigRet(), waitingId);    // unknown name
    // Well-formed frames that match no request or no converter are dropped without a log line;
    // only undecodable bytes, which follow, are logged.
    EXPECT_TRUE(logLines.empty());
    // Each byte has its continuation bit set, so the first tag never ends and the envelope itself
    // cannot be parsed.
    sockets.Last().Receive(std::vector<std::uint8_t>{0xff, 0xff, 0xff});
    transport->Update();
    EXPECT_EQ(logLines.size(), 1u);
    Protobuf::NetMsg corrupt;
    corrupt.set_msgid("ConfigRet");
    // Here the envelope is valid and only the payload inside is broken, so the log line can name
    // the message.
    corrupt.set_msgdata("\xff\xff\xff");
    corrupt.set_reqid(waitingId);
    const std::string bytes = corrupt.SerializeAsString();
    sockets.Last().Receive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    transport->Update();
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[1].find("ConfigRet"), std::string::npos);

    EXPECT_EQ(late.successes + late.errors, 1);
    EXPECT_EQ(waiting.successes + waiting.errors, 0);
    Protobuf::ConfigRet answer;
    answer.set_config("fine");
    // Two of the dropped frames carried waitingId, yet neither used up the request, so a proper
    // answer still reaches it.
    Deliver(*transport, "ConfigRet", answer, waitingId);
    EXPECT_EQ(waiting.successes, 1);
}

TEST_F(TransportTest, AThrowingCallbackIsLoggedAndTheNextFrameGoesOn) {
    auto transport = MakeOpen();
    transport->SendAsync<Object>(std::string(PBNames::ConfigReq), Protobuf::ConfigReq(),
                                 [](auto) { throw std::runtime_error("handler broke"); });
    const auto first = LastReqId();
    Heard second;
    Request(*transport, second);
    // Both frames are queued before a single Update, so the second answer arrives only if the
    // exception from the first callback does not leave the dispatch loop.
    sockets.Last().Receive("ConfigRet", Protobuf::ConfigRet(), first);
    sockets.Last().Receive("ConfigRet", Protobuf::ConfigRet(), LastReqId());
    transport->Update();
    EXPECT_EQ(CountLines("handler broke"), 1);
    EXPECT_EQ(second.successes, 1);
}

TEST_F(TransportTest, EveryRequestEndsInExactlyOnePart) {
    struct Case {
        const char* name;
        // The transport is passed by reference to its shared pointer, so that the "dropped" case
        // can release the test's own reference.
        std::function<void(FakeWebSocket&, std::shared_ptr<Transport>&)> end;
        bool sendBeforeOpen;
    };
    const std::vector<Case> cases = {
        {"send while connecting", [](FakeWebSocket&, std::shared_ptr<Transport>&) {}, true},
        {"failed write", [](FakeWebSocket&, std::shared_ptr<Transport>&) {}, false},
        {"peer closes", [](FakeWebSocket& socket, std::shared_ptr<Transport>&) { socket.End(WebSocketCloseCode::Away); }, false},
        {"exit", [](FakeWebSocket&, std::shared_ptr<Transport>& transport) { transport->Exit(); }, false},
        {"dropped", [](FakeWebSocket&, std::shared_ptr<Transport>& transport) { transport.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = Make();
        transport->Connect();
        if (!c.sendBeforeOpen) sockets.Last().Open();
        // The case is picked by its name, so renaming the row means changing this string as well.
        // Writes begin to fail after the opening and before the requests, which therefore end
        // inside SendAsync.
        if (std::string(c.name) == "failed write") sockets.Last().failWrites = true;
        Heard heard[2];
        Request(*transport, heard[0]);
        Request(*transport, heard[1]);
        c.end(sockets.Last(), transport);
        for (auto& h : heard) {
            EXPECT_EQ(h.successes, 0);
            EXPECT_EQ(h.errors, 1);
            EXPECT_EQ(h.errorCode, Models::CError::NotLogin.Code());
            EXPECT_EQ(h.errorMessage, Models::CError::NotLogin.Message());
        }
        // The "dropped" case has no transport left to update, and LastReqId needs a frame that was
        // written.
        if (transport && !sockets.Last().sent.empty()) {
            // A late answer finds nothing to call.
            Deliver(*transport, "ConfigRet", Protobuf::ConfigRet(), LastReqId());
            EXPECT_EQ(heard[1].successes, 0);
        }
    }
}

TEST_F(TransportTest, OneHeartbeatAfterOpenAndNoneOnceClosed) {
    auto transport = MakeOpen();
    // The ping delay is 10000ms: 99 frames end at 9900ms, just short of it, and the two frames
    // below reach 10100ms. The 30 seconds after that show that the heartbeat does not repeat.
    Frames(9900ms);
    EXPECT_EQ(heartbeats, 0);
    Frames(200ms);
    EXPECT_EQ(heartbeats, 1);
    Frames(30000ms, 1000ms);
    EXPECT_EQ(heartbeats, 1);

    auto early = MakeOpen();
    Frames(1000ms);
    // The socket closes one second after opening, long before its heartbeat is due, so the count
    // stays at the one from the first transport.
    sockets.Last().End(WebSocketCloseCode::Normal);
    Frames(20000ms, 1000ms);
    EXPECT_EQ(heartbeats, 1);
}

TEST_F(TransportTest, AFailedOpeningAsksForTwoReconnectsAfterTheDelay) {
    auto transport = Make();
    transport->Connect();
    sockets.Last().FailOpening("401 Unauthorized");
    // The reconnect delay is 5000ms, so 4900ms is too early and 5100ms is past it. A failed
    // opening asks twice, and each request to reconnect writes its own log line.
    Frames(4900ms);
    EXPECT_EQ(reconnects, 0);
    Frames(200ms);
    EXPECT_EQ(reconnects, 2);
    EXPECT_EQ(CountLines("重新连接..."), 2);
}

TEST_F(TransportTest, ADroppedTransportIsNeverHeardFrom) {
    auto transport = MakeOpen();
    // Ending the socket before the transport goes leaves a reconnect pending, which must not fire
    // afterwards.
    sockets.Last().End(WebSocketCloseCode::Abnormal);
    // This copy keeps the socket alive once the transport is gone, so that a frame can still be
    // pushed through it.
    auto socket = sockets.made.back();
    transport.reset();
    socket->Receive("InitPush", Protobuf::InitPush(), 0);
    socket->DispatchMessageQueue();
    // Twenty seconds outlast both the 5 second reconnect delay and the 10 second ping delay.
    Frames(20000ms, 1000ms);
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(heartbeats, 0);
    EXPECT_TRUE(pushes.empty());
}

TEST_F(TransportTest, ThrowingHeartbeatAndReconnectAreLogged) {
    auto config = TestConfig();
    auto transport = Transport::Create(
        config, {}, sockets.Creator(), [] { throw std::runtime_error("no ping"); },
        [] { throw std::runtime_error("no way"); });
    transport->Connect();
    sockets.Last().Open();
    Frames(11000ms, 1000ms);
    EXPECT_EQ(CountLines("心跳发送失败：no ping"), 1);
    // An abnormal end after a successful opening asks for one reconnect, so one failure is logged,
    // against two requests after a failed opening.
    sockets.Last().End(WebSocketCloseCode::Abnormal);
    Frames(6000ms, 1000ms);
    EXPECT_EQ(CountLines("重连失败no way"), 1);
}

TEST_F(TransportTest, NoLogLineHoldsTheSecretOrTheSign) {
    auto transport = MakeOpen();
    std::string sign;
    for (const auto& [name, value] : sockets.Last().headers)
        if (name == "sign") sign = value;
    Heard heard;
    Request(*transport, heard);
    // The byte 01 would be a tag for field number 0, which protobuf does not allow, so this frame
    // provokes the log line for undecodable input.
    sockets.Last().Receive(std::vector<std::uint8_t>{1, 2, 3});
    transport->Update();
    sockets.Last().End(WebSocketCloseCode::Abnormal);
    Frames(20000ms, 1000ms);
    // Without any lines the loop would pass while checking nothing.
    ASSERT_FALSE(logLines.empty());
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        // The sign header has to be present for this check to pass: an empty string is found at
        // position 0 of any line.
        EXPECT_EQ(line.find(sign), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Net::Websocket

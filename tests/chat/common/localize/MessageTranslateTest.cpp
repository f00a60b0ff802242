/*
 * Checks message translation over real HTTP against a local peer: the request that goes out, the
 * text or the lack of one that comes back, and the thread it comes back on. Each test sets what
 * the peer answers, calls Translate, and Await blocks until the result is there. The peer is
 * shared by the suite and the settings are static, so SetUp notes how many requests came before
 * and TearDown puts the settings back. Console lines are collected as well, since failures are
 * reported there and not thrown.
 */
#include "chat/common/localize/MessageTranslate.h"

#include "chat/utils/CUtil.h"
#include "framework/base/Clock.h"
#include "platform/engine/services/Console.h"
#include "platform/http/HttpClient.h"
#include "support/Command.h"
#include "support/http/TranslationPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Lumenbay::Chat::Common::Localize {
namespace {

using Result = std::optional<std::string>;

class MessageTranslateIntegrationThreads : public ::testing::Test {
protected:
    // One peer serves all tests of the suite, so its answer and its list of requests carry over
    // from test to test.
    static void SetUpTestSuite() { peer = new Testing::TranslationPeer(); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }

    void SetUp() override {
        Engine::Console::SetEcho(false);
        // Kept for TearDown, because the settings apply to the whole process.
        mSettings = MessageTranslate::GetSettings();
        auto settings = mSettings;
        settings.baseUrl = peer->Url("/base");
        settings.timeout = std::chrono::seconds(10);
        MessageTranslate::SetSettings(settings);
        mListening = Engine::Console::LogMessageReceived().Subscribe(
            [this](std::string_view condition, std::string_view, Engine::LogType) {
                // Lines may be logged from the thread that completes a translation while the test
                // reads them, so both sides take the mutex.
                std::lock_guard lock(mMutex);
                mLines.emplace_back(condition);
            });
        // Sets the usual answer anew, whatever the test before left in the peer.
        peer->Answer(200, R"({"code":"suc","data":[{"text":"hello","success":true,"cached":false,"sourLangCode":"zh"}]})");
        mSeenBefore = peer->Requests().size();
    }
    void TearDown() override {
        // The subscription goes first, as its callback writes to members of this fixture.
        mListening.Reset();
        MessageTranslate::SetSettings(mSettings);
        Engine::Console::SetEcho(true);
    }

    // The result, and the thread it completed on.
    std::pair<Result, std::thread::id> Await(Framework::Completion<Result> pending) {
        std::mutex mutex;
        std::optional<std::thread::id> where;
        // The callback notes the thread it runs on. That value also serves as the signal that the
        // result is there.
        pending.OnCompleted([&](const auto&) {
            std::lock_guard lock(mutex);
            where = std::this_thread::get_id();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The lock is held only for the look at the value and released before the sleep, so that
        // the callback can get in.
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (where) break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the translation did not complete";
                return {std::nullopt, {}};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {pending.Result(), *where};
    }

    // The 7 and 9 are the app id and the user id, as they appear in the request body. Only the
    // text or its absence is returned, not the thread.
    Result Translate(std::optional<std::string> url, std::string text = "你好", std::string language = "en") {
        return Await(MessageTranslate::Translate(std::move(url), text, language, 7, 9)).first;
    }

    // The requests the peer saw in this test.
    nlohmann::json Seen() {
        // Skips the requests of earlier tests, so a test can count from zero.
        auto all = peer->Requests();
        return nlohmann::json(std::vector<nlohmann::json>(all.begin() + static_cast<std::ptrdiff_t>(mSeenBefore), all.end()));
    }

    std::vector<std::string> Lines() {
        // Returns a copy made under the lock, which the caller can read while more lines arrive.
        std::lock_guard lock(mMutex);
        return mLines;
    }

    static inline Testing::TranslationPeer* peer = nullptr;

private:
    MessageTranslate::Settings mSettings;
    std::mutex mMutex;
    std::vector<std::string> mLines;
    Framework::Subscription mListening;
    std::size_t mSeenBefore = 0;
};

TEST_F(MessageTranslateIntegrationThreads, SendsTheSignedTrimmedRequest) {
    // The time is fixed at 1000, which makes the query and its sign predictable.
    Framework::ManualClock clock(1000);
    Framework::ScopedClock installed(clock);
    // The spaces at both ends go, among them the ideographic space and the no-break space, while
    // the one between the words stays. The language is sent in lower case.
    EXPECT_EQ(Translate(peer->Url("/translate"), " \t\n\u3000你好 世界\u00a0\r\n ", "EN"), "hello");
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    const auto& request = seen[0];
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/translate");
    // The sign is a digest of a digest: first of "79", the app id and user id written together,
    // then of that hex text followed by the time, "1000".
    const std::string sign = Utils::CUtil::MD5String(Utils::CUtil::MD5String("79") + "1000");
    EXPECT_EQ(request["query"], "a=7&t=1000&s=" + sign);
    // The same digest as md5sum gives; the command runs here, not in the code.
    const auto inner = Framework::Testing::RunCommand("printf 79 | md5sum").output.substr(0, 32);
    // The digest is 32 hex digits; the cut drops the file name that md5sum prints after it.
    const auto outer = Framework::Testing::RunCommand("printf " + inner + "1000 | md5sum").output.substr(0, 32);
    EXPECT_EQ(sign, outer);
    EXPECT_EQ(request["content_type"], "text/plain; charset=utf-8");
    // The ordered form keeps the keys as they came, so this also checks their order, which a plain
    // json object would sort.
    EXPECT_EQ(nlohmann::ordered_json::parse(request["body"].get<std::string>()).dump(),
              R"({"appId":7,"userId":9,"tarLang":"en","texts":["你好 世界"],"mimeType":"text/plain"})");
}

TEST_F(MessageTranslateIntegrationThreads, NoEndpointAndAnEmptyOneUseTheBaseAddress) {
    // A missing address and an empty one are two different inputs and both fall back to the base
    // address.
    EXPECT_EQ(Translate(std::nullopt), "hello");
    EXPECT_EQ(Translate(std::string()), "hello");
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["path"], "/base");
    EXPECT_EQ(seen[1]["path"], "/base");
}

TEST_F(MessageTranslateIntegrationThreads, AnswersGiveTheFirstTextTheEmptyTextOrNone) {
    // An expected empty text and an expected none are different results. An answer that is well
    // formed but has no usable text gives the empty text quietly; one that cannot be read, or has
    // a bad status, gives none and one line in the console.
    struct Case {
        const char* why;
        int status;
        std::string body;
        Result expected;
        bool logged;
    };
    // The code has to be "suc" in exactly this case, while the success flag of an entry is not
    // looked at: the first row gives "one" although it says false.
    const Case cases[] = {
        {"first of several", 200, R"({"code":"suc","data":[{"text":"one","success":false},{"text":"two"}]})", "one", false},
        {"suc and no data", 200, R"({"code":"suc","data":[]})", "", false},
        {"upper case code", 200, R"({"code":"SUC","data":[{"text":"x"}]})", "", false},
        {"other code", 200, R"({"code":"fail","data":[{"text":"x"}]})", "", false},
        {"no data list", 200, R"({"code":"suc"})", std::nullopt, true},
        {"status 500", 500, R"({"code":"suc","data":[{"text":"x"}]})", std::nullopt, true},
        {"garbage", 200, "<html>oops", std::nullopt, true},
        {"wrong types", 200, R"({"code":1,"data":[]})", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        peer->Answer(c.status, c.body);
        const auto before = Lines().size();
        EXPECT_EQ(Translate(peer->Url("/t")), c.expected);
        const auto lines = Lines();
        // Fatal, so that the last line is read below only when there is one. Counting from before
        // the call leaves out the lines of earlier rows.
        ASSERT_EQ(lines.size() - before, c.logged ? 1u : 0u);
        if (c.logged) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the line begins with the prefix.
            EXPECT_EQ(lines.back().rfind("EngineChat translate failed: ", 0), 0u) << lines.back();
        }
    }
}

TEST_F(MessageTranslateIntegrationThreads, RefusedEndpointsSendNothing) {
    // Refused in turn for plain http to another host, a scheme that is not http, a user name in
    // the address, and no scheme at all. Each gives none and one console line.
    for (const std::string& url : {std::string("http://translate.example.test/t"), std::string("ftp://127.0.0.1/t"),
                                  std::string("http://user@127.0.0.1:1/t"), std::string("no scheme")}) {
        SCOPED_TRACE(url);
        const auto before = Lines().size();
        EXPECT_EQ(Translate(url), std::nullopt);
        ASSERT_EQ(Lines().size(), before + 1);
    }
    auto settings = MessageTranslate::GetSettings();
    // Without a base address, a call without an endpoint has nowhere to go and gives none as well.
    settings.baseUrl.reset();
    MessageTranslate::SetSettings(settings);
    EXPECT_EQ(Translate(std::nullopt), std::nullopt);
    // Looks at the peer after all refused calls, to show that none of them reached it.
    EXPECT_TRUE(Seen().empty());
    // Plain http to this machine is allowed: a closed port fails as a
    // connection, after the address passed.
    EXPECT_EQ(Translate(std::string("http://127.0.0.1:1/t")), std::nullopt);
}

TEST_F(MessageTranslateIntegrationThreads, ASilentPeerEndsInNoneAtTheTimeOut) {
    auto settings = MessageTranslate::GetSettings();
    // Shorter than the usual ten seconds, and far below the 20 seconds that Await allows, so it is
    // the translation's own limit that ends the call.
    settings.timeout = std::chrono::milliseconds(300);
    MessageTranslate::SetSettings(settings);
    peer->NeverAnswer();
    EXPECT_EQ(Translate(peer->Url("/t")), std::nullopt);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().rfind("EngineChat translate failed: ", 0), 0u);
    // The peer outlives this test, so it is set to answer again.
    peer->Answer(200, "{}");
}

TEST_F(MessageTranslateIntegrationThreads, ResultsArriveOffTheCallerAndTheTransportThreads) {
    // Where the transport completes its own requests.
    Http::HttpRequest probe;
    probe.url = peer->Url("/probe");
    std::mutex mutex;
    std::optional<std::thread::id> transport;
    // A plain request completes on the transport's own thread. Its id is noted here to compare
    // with the thread of the translation.
    Http::HttpClient::Shared().Send(probe).OnCompleted([&](const auto&) {
        std::lock_guard lock(mutex);
        transport = std::this_thread::get_id();
    });
    const auto [result, where] = Await(MessageTranslate::Translate(peer->Url("/t"), "x", "en", 7, 9));
    EXPECT_EQ(result, "hello");
    // The caller is blocked in Await meanwhile, so a result that needed this thread would not
    // arrive.
    EXPECT_NE(where, std::this_thread::get_id());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The probe runs on its own and may finish after the translation. The lock is taken anew on
    // each turn, which leaves gaps for the callback to store the id.
    while (std::chrono::steady_clock::now() < deadline) {
        std::lock_guard lock(mutex);
        if (transport) break;
    }
    std::lock_guard lock(mutex);
    ASSERT_TRUE(transport.has_value());
    EXPECT_NE(where, *transport);
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Localize

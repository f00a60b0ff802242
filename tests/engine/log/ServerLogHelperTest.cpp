/*
 * Drives ServerLogHelper through its life: errors logged to the engine console come back to the
 * sink, gather in a cache and leave as one POST once five are waiting. A successful answer frees
 * the batch, while a failure puts it back and starts a wait. InitDone sends what an earlier run
 * saved, and Destroy writes undelivered entries to exception.log, with a count beside it. The fake
 * HTTP manager holds requests until a test calls Respond or Fail, and tests move the clock
 * themselves, so the state between any two steps can be examined.
 */
#include "engine/log/ServerLogHelper.h"

#include "engine/log/ConsoleLogHelper.h"
#include "engine/log/LogSinkFixture.h"
#include "framework/base/Exceptions.h"
#include "framework/http/HttpResponseType.h"
#include "platform/engine/Engine.h"
#include "support/http/FakeHttpManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace EngineHostTest {
namespace {

namespace fs = std::filesystem;
using EngineFramework::ServerLogHelper;
using Framework::LogLevel;
using Framework::Testing::FakeHttpManager;

constexpr const char* kUrl = "http://127.0.0.1:9/log";
constexpr const char* kLocalTimeASecondLater = "01:13:21";

class ServerLogHelperTest : public LocalTimeLogSinkFixture {
protected:
    fs::path SavedFile() const { return folder / "persistent" / "exception" / "exception.log"; }

    // Created on first use, so a test can run the sink with no manager by not calling this. Call
    // it before logging errors that are expected to be posted.
    FakeHttpManager& Http() {
        if (!mHttp) mHttp = &FakeHttpManager::Create();
        return *mHttp;
    }

    // With an empty url the sink collects entries but posts none, which the tests of saving and of
    // the cap rely on.
    std::shared_ptr<ServerLogHelper> NewSink(const std::string& url = kUrl) {
        auto sink = ServerLogHelper::Create();
        sink->SetServerUrl(url);
        return sink;
    }

    // Numbering restarts at 0 in each call. Messages with the same prefix and a one-digit number
    // have equal length, which lets the cap tests treat one entry's size as a unit.
    static void EngineErrors(int count, const std::string& prefix = "error") {
        for (int i = 0; i < count; ++i) Engine::Console::LogError(prefix + " " + std::to_string(i));
    }

    // Files left beside the saved file.
    std::vector<std::string> ExceptionFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(SavedFile().parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lets `wait` pass, the last frame beginning when it has.
    void WaitOut(std::chrono::milliseconds wait) {
        // Stopping a frame short leaves the last step to Frames(). Advancing by the full wait
        // first would overshoot it by a frame.
        clock.Advance(wait - kFrame);
        Frames();
    }

private:
    FakeHttpManager* mHttp = nullptr;
};

TEST_F(ServerLogHelperTest, FrameworkMessagesGoToTheConsoleAsLinesAndFatalRaisesWithTheLine) {
    auto sink = NewSink();
    // Creating the sink is enough to turn full stack traces on for the two types it caches. The
    // fixture turns them off again in TearDown.
    EXPECT_TRUE(Engine::Console::FullStackTrace(Engine::LogType::Error));
    EXPECT_TRUE(Engine::Console::FullStackTrace(Engine::LogType::Exception));

    sink->Log(LogLevel::Debug, "d");
    sink->Log(LogLevel::Info, "i");
    sink->Log(LogLevel::Warning, "w");
    sink->Log(LogLevel::Error, "e");
    // The unhandled value 7 and the fatal message add nothing to the console, which is why four
    // messages are expected from six calls.
    sink->Log(static_cast<LogLevel>(7), "none");
    const std::string at = std::string("[") + kLocalTime + "]";
    try {
        sink->Log(LogLevel::Fatal, "f");
        FAIL() << "no exception";
    } catch (const Framework::FrameworkException& e) {
        EXPECT_EQ(e.what(), at + "[Fatal]:f");
    }

    const auto messages = Console();
    ASSERT_EQ(messages.size(), 4u);
    const std::pair<std::string, Engine::LogType> expected[] = {{at + "[Debug]:d", Engine::LogType::Log},
                                                                {at + "[Info]:i", Engine::LogType::Log},
                                                                {at + "[Warning]:w", Engine::LogType::Warning},
                                                                {at + "[Error]:e", Engine::LogType::Error}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].condition, expected[i].first);
        EXPECT_EQ(messages[i].type, expected[i].second);
    }
    // Only the error came back from the console into the cache.
    EXPECT_EQ(sink->CachedCount(), 1u);
}

TEST_F(ServerLogHelperTest, TheFifthEngineErrorSendsOnePostOfAllFive) {
    auto& http = Http();
    auto sink = NewSink();
    EngineErrors(4);
    // Plain messages and warnings do not count towards the five. If they did, the post would
    // already have gone out here.
    Engine::Console::Log("plain");
    Engine::Console::LogWarning("warning");
    EXPECT_EQ(sink->CachedCount(), 4u);
    EXPECT_TRUE(http.Requests().empty());

    // An exception counts like an error and completes the batch. The post is issued within this
    // call, with no frame run in between.
    Engine::Console::LogException(Framework::FrameworkException("fifth"));
    ASSERT_EQ(http.Requests().size(), 1u);
    const auto& post = http.Requests()[0];
    EXPECT_EQ(post.url, kUrl);
    EXPECT_EQ(post.method, "POST");
    EXPECT_FALSE(post.headers.has_value());
    EXPECT_EQ(post.responseType, Framework::Http::HttpResponseType::Text);
    EXPECT_EQ(post.timeout, 60.0f);
    const auto entries = ErrorEntries();
    ASSERT_EQ(entries.size(), 5u);
    // Entries are joined with no separator of their own, in the order they were logged.
    EXPECT_EQ(post.body, Joined(entries));
    EXPECT_NE(entries[0].find("\n"), std::string::npos);
    EXPECT_EQ(sink->CachedCount(), 0u);

    // The response is handed back even though its text is of no use to the sink.
    http.Respond(0, "ignored");
    EXPECT_EQ(http.ReleasedCount(), 1u);
}

TEST_F(ServerLogHelperTest, WithTheConsoleSinkBesideItOneLogErrorGivesTwoEntries) {
    auto sink = NewSink();
    // The console sink writes the bare message and the server sink writes its stamped line. Both
    // are console errors, so both come back into the cache, in the order the sinks were
    // registered.
    Framework::Log::AddLogHelper(std::make_shared<EngineFramework::ConsoleLogHelper>());
    Framework::Log::AddLogHelper(sink);
    Framework::Log::Error("once {0}", 1);
    EXPECT_EQ(sink->CachedCount(), 2u);
    const auto entries = ErrorEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].starts_with("once 1\n"));
    EXPECT_TRUE(entries[1].starts_with(std::string("[") + kLocalTime + "][Error]:once 1\n"));
}

TEST_F(ServerLogHelperTest, WithoutAUrlEntriesAreSavedAtShutdownAndSentAtTheNextStart) {
    auto& http = Http();
    {
        auto first = NewSink("");
        first->InitDone();
        // Ten is twice the batch size, so the missing URL is what holds the entries back, not a
        // batch that is still too small.
        EngineErrors(10);
        EXPECT_TRUE(http.Requests().empty());
        first->Destroy();
    }
    const auto entries = ErrorEntries();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(Testing::ReadText(SavedFile()), Joined(entries));
    EXPECT_EQ(ExceptionFolder(), (std::vector<std::string>{"exception.count", "exception.log"}));

    auto next = NewSink();
    next->InitDone();
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(http.Requests()[0].body, Joined(entries));
    EXPECT_TRUE(fs::exists(SavedFile())) << "deleted before the upload completed";
    // The file goes once the answer is in. Until then it is the copy that would survive a crash
    // during the upload.
    http.Respond(0);
    EXPECT_FALSE(fs::exists(SavedFile()));
    next->Destroy();
    EXPECT_FALSE(fs::exists(SavedFile()));
}

TEST_F(ServerLogHelperTest, AFailedUploadKeepsItsBatchAtTheFrontOfTheCache) {
    auto& http = Http();
    auto sink = NewSink();
    EngineErrors(5);
    ASSERT_EQ(http.Requests().size(), 1u);
    http.Fail(0, "Cannot connect to destination host");
    EXPECT_EQ(sink->CachedCount(), 5u);

    // The sixth entry arrives during the wait after the failure, so it is not sent at once. The
    // second post then holds all six, with the returned five ahead of the later one.
    EngineErrors(1, "later");
    WaitOut(std::chrono::seconds(1));
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[1].body, Joined(ErrorEntries()));
    http.Respond(1);
    EXPECT_EQ(sink->CachedCount(), 0u);
    EXPECT_EQ(http.ReleasedCount(), 2u);
}

TEST_F(ServerLogHelperTest, AFailedUploadOfTheSavedFileKeepsTheFileAndItsEntries) {
    auto& http = Http();
    folder.Write("persistent/exception/exception.log", "saved one\nstack\n");
    auto sink = NewSink();
    sink->InitDone();
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(http.Requests()[0].body, "saved one\nstack\n");
    http.Fail(0, "Request timeout");
    EXPECT_TRUE(fs::exists(SavedFile()));

    // After the failure the saved text is both in the file and back with the sink. Destroy must
    // write it once, followed by the new error, and not append a second copy.
    EngineErrors(1);
    sink->Destroy();
    EXPECT_EQ(Testing::ReadText(SavedFile()), "saved one\nstack\n" + Joined(ErrorEntries()));
}

TEST_F(ServerLogHelperTest, SavedEntriesSentLaterWithABatchLetTheFileGo) {
    auto& http = Http();
    folder.Write("persistent/exception/exception.log", "saved\n");
    auto sink = NewSink();
    sink->InitDone();
    http.Fail(0, "down");
    // The failed text is back in the cache, so it goes out with these four. The file stays until
    // this second post succeeds, because the post now carries the file's content.
    EngineErrors(4);
    WaitOut(std::chrono::seconds(1));
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[1].body, "saved\n" + Joined(ErrorEntries()));
    EXPECT_TRUE(fs::exists(SavedFile()));
    http.Respond(1);
    EXPECT_FALSE(fs::exists(SavedFile()));
}

TEST_F(ServerLogHelperTest, ABatchInFlightAtShutdownIsSavedAndItsLateAnswerChangesNothing) {
    auto& http = Http();
    folder.Write("persistent/exception/exception.log", "old\n");
    auto sink = NewSink();
    sink->InitDone();
    // Three groups are undelivered at shutdown: the saved text in request 0, five errors in
    // request 1 and two still cached. Destroy saves them in that order.
    EngineErrors(5);
    EngineErrors(2, "cached");
    ASSERT_EQ(http.Requests().size(), 2u);
    sink->Destroy();
    EXPECT_EQ(Testing::ReadText(SavedFile()), "old\n" + Joined(ErrorEntries()));
    // These successes come after the save. Deleting the file now would lose the two cached
    // entries, which were in neither request, so the answers just release their responses.
    http.Respond(0);
    http.Respond(1);
    EXPECT_TRUE(fs::exists(SavedFile()));
    EXPECT_EQ(http.ReleasedCount(), 2u);
}

TEST_F(ServerLogHelperTest, WhenStartUpEndsBeforeInitDoneTheSavedEntriesAreKept) {
    folder.Write("persistent/exception/exception.log", "from the run before\n");
    auto sink = NewSink("");
    EngineErrors(2);
    // InitDone was not called, so the saved text has not been sent. Destroy has to put the new
    // entries after it and not overwrite it.
    sink->Destroy();
    EXPECT_EQ(Testing::ReadText(SavedFile()), "from the run before\n" + Joined(ErrorEntries()));
}

TEST_F(ServerLogHelperTest, WithoutAnHttpManagerOrAfterTheRegistryShutDownEntriesStay) {
    auto sink = NewSink();
    EngineErrors(5);
    EXPECT_EQ(sink->CachedCount(), 5u);

    // A manager now exists, but the registry is shut down before the next error. Logging must
    // still work then, and the entry joins the five already held.
    Http();
    Framework::FrameworkManager::Shutdown();
    EngineErrors(1);
    EXPECT_EQ(sink->CachedCount(), 6u);
}

TEST_F(ServerLogHelperTest, TheCapDropsTheOldestAndTheNextUploadSaysHowMany) {
    auto& http = Http();
    auto sink = NewSink("");
    EngineErrors(1, "probe");
    const std::size_t entrySize = ErrorEntries()[0].size();
    // The cap is three and a half entries. Five entries exceed it, and dropping two leaves three;
    // the spare half leaves room for the notice line.
    sink->SetMaxCacheBytes(entrySize * 3 + entrySize / 2);
    EngineErrors(4, "probe");  // five of one size: the two oldest go
    EXPECT_EQ(sink->CachedCount(), 3u);

    // The URL is set this late so that the fifth error could not trigger a post before the cap had
    // done its work.
    sink->SetServerUrl(kUrl);
    sink->Flush();
    ASSERT_EQ(http.Requests().size(), 1u);
    const auto entries = ErrorEntries();
    EXPECT_EQ(http.Requests()[0].body,
              std::string("[") + kLocalTime + "][Warning]:2 earlier log entries were dropped.\n" + Joined(entries, 2));

    // A failed batch comes back with its count, and the saved file is bounded too.
    http.Fail(0, "down");
    // The failed batch returns with three entries and a drop count of 2. Two more make five again,
    // so two are dropped and the count becomes 4: of seven logged, entries 4 to 6 remain.
    EngineErrors(2, "probe");
    WaitOut(std::chrono::seconds(1));
    ASSERT_EQ(http.Requests().size(), 2u);
    // Sent once the wait after the failure is over, a second later.
    EXPECT_EQ(http.Requests()[1].body, std::string("[") + kLocalTimeASecondLater +
                                           "][Warning]:4 earlier log entries were dropped.\n" +
                                           Joined(ErrorEntries(), 4));
    http.Fail(1, "down");
    sink->Destroy();
    const std::string saved = Testing::ReadText(SavedFile());
    EXPECT_LE(saved.size(), entrySize * 3 + entrySize / 2);
    EXPECT_EQ(saved, std::string("[") + kLocalTimeASecondLater + "][Warning]:4 earlier log entries were dropped.\n" +
                         Joined(ErrorEntries(), 4));
}

TEST_F(ServerLogHelperTest, AfterAFailedUploadItWaitsDoublingToAMinuteUntilASuccess) {
    auto& http = Http();
    auto sink = NewSink();
    EngineErrors(5);
    std::size_t sent = 1;
    ASSERT_EQ(http.Requests().size(), sent);
    // The wait doubles from 1 to 32 seconds, and the next step would be 64 but is held at 60. The
    // second 60 shows that it stays there.
    for (const int seconds : {1, 2, 4, 8, 16, 32, 60, 60}) {
        SCOPED_TRACE(seconds);
        http.Fail(sent - 1, "503 Service Unavailable");
        // Twenty errors are four batches' worth, yet none may be posted before the wait ends.
        EngineErrors(20, "meanwhile");
        // This stops one frame before the wait is over, and the Frames() call below crosses the
        // limit. The pair pins the retry to a single frame.
        WaitOut(std::chrono::seconds(seconds) - kFrame);
        EXPECT_EQ(http.Requests().size(), sent) << "sent again before the wait ended";
        Frames();
        ASSERT_EQ(http.Requests().size(), ++sent);
    }
    http.Respond(sent - 1);
    EXPECT_EQ(sink->CachedCount(), 0u);

    EngineErrors(5);
    ASSERT_EQ(http.Requests().size(), ++sent) << "a success ends the wait";
    http.Fail(sent - 1, "down");
    WaitOut(std::chrono::seconds(1));
    EXPECT_EQ(http.Requests().size(), sent + 1) << "and the next wait starts at a second again";
}

TEST_F(ServerLogHelperTest, BatchesInFlightCountTowardsTheCap) {
    auto& http = Http();
    auto sink = NewSink();
    EngineErrors(1, "probe");
    const std::size_t entrySize = ErrorEntries()[0].size();
    const std::size_t cap = entrySize * 12 + entrySize / 2;
    sink->SetMaxCacheBytes(cap);
    // With the first probe that makes 201 errors, or 40 full batches if nothing held them back.
    // The cap of twelve and a half entries has room for two full batches, so the posts must stop
    // early.
    EngineErrors(200, "probe");  // a service that never answers
    std::size_t held = 0;
    for (const auto& request : http.Requests()) held += request.body.value_or("").size();
    EXPECT_LE(held, cap);
    EXPECT_LE(http.Requests().size(), 3u);
}

TEST_F(ServerLogHelperTest, TheSavedFileCountsAsTheEntriesItHoldsAndOneOverTheCapIsNotRead) {
    auto& http = Http();
    {
        auto first = NewSink("");
        EngineErrors(4, "saved");
        first->Destroy();
    }
    const std::size_t entrySize = ErrorEntries()[0].size();
    {
        // The saved file's upload fails and newer entries then push it out.
        auto second = NewSink();
        // Four saved entries fit under five and a half, but the two newer ones make six. The saved
        // text is dropped as a whole, so the notice says 4, though losing one entry would have
        // been enough. "saved" and "newer" have equal length, which keeps the entry size the same.
        second->SetMaxCacheBytes(entrySize * 5 + entrySize / 2);
        second->InitDone();
        ASSERT_EQ(http.Requests().size(), 1u);
        http.Fail(0, "down");
        EngineErrors(2, "newer");
        WaitOut(std::chrono::seconds(1));
        EngineErrors(3, "newer");
        ASSERT_GE(http.Requests().size(), 2u);
        EXPECT_TRUE(http.Requests().back().body.value_or("").starts_with(std::string("[") + kLocalTimeASecondLater +
                                                            "][Warning]:4 earlier log entries were dropped.\n"))
            << http.Requests().back().body.value_or("");
        http.Respond(http.Requests().size() - 1);
        second->Destroy();
    }

    folder.Write("persistent/exception/exception.log", std::string(entrySize * 10, 'x') + "\n");
    // The file is larger than the cap of eight entries, so InitDone deletes it without sending it.
    // The 7 matches nothing in the file's text, so finding it in the notice shows the number came
    // from exception.count.
    folder.Write("persistent/exception/exception.count", "7");
    // Earlier sinks used the same fake manager, so new requests are counted from here.
    const std::size_t before = http.Requests().size();
    auto third = NewSink();
    third->SetMaxCacheBytes(entrySize * 8);
    third->InitDone();
    EXPECT_EQ(http.Requests().size(), before);
    EXPECT_FALSE(fs::exists(SavedFile()));
    EngineErrors(5, "after");
    ASSERT_EQ(http.Requests().size(), before + 1);
    EXPECT_TRUE(http.Requests().back().body.value_or("").starts_with(std::string("[") + kLocalTimeASecondLater +
                                                        "][Warning]:7 earlier log entries were dropped.\n"))
        << http.Requests().back().body.value_or("");
}

TEST_F(ServerLogHelperTest, AWriterStoppedBeforeTheRenameLeavesTheOldFileWhole) {
    folder.Write("persistent/exception/exception.log", "old and whole\n");
    auto sink = NewSink("");
    sink->InitDone();
    EngineErrors(3);
    // The hook throws where the new text would replace the old file. The exception leaves Destroy,
    // the old file is untouched, and neither a half-written file nor a new count file is left in
    // the folder.
    sink->SetBeforeReplaceHook([] { throw std::runtime_error("stopped"); });
    EXPECT_THROW(sink->Destroy(), std::runtime_error);
    EXPECT_EQ(Testing::ReadText(SavedFile()), "old and whole\n");
    EXPECT_EQ(ExceptionFolder(), std::vector<std::string>{"exception.log"});
}

TEST_F(ServerLogHelperTest, ADestroyedSinkCollectsNoMore) {
    auto& http = Http();
    auto sink = NewSink();
    sink->Destroy();
    EngineErrors(10);
    EXPECT_EQ(sink->CachedCount(), 0u);
    EXPECT_TRUE(http.Requests().empty());
    // Nothing was cached when Destroy ran, so it creates no file, not even an empty one.
    EXPECT_FALSE(fs::exists(SavedFile()));
}

TEST_F(ServerLogHelperTest, AnUploadThatCannotBeIssuedKeepsItsBatch) {
    auto& http = Http();
    auto sink = NewSink();
    http.SetHelperMissing(true);
    EngineErrors(4);
    // The fifth entry is added directly and not through the console, so the exception from the
    // failed post reaches the test at this call. The batch must be back in the cache by then.
    EXPECT_THROW(sink->AddOneNewLog("fifth"), Framework::FrameworkException);
    EXPECT_EQ(sink->CachedCount(), 5u);
}

class ServerLogHelperThreads : public ServerLogHelperTest {};

TEST_F(ServerLogHelperThreads, ErrorsLoggedOnWorkersArriveWholeAndUploadOnTheMainThread) {
    auto& http = Http();
    auto sink = NewSink();
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] { EngineErrors(kEach, "worker " + std::to_string(t)); });
    }
    // Joining first means all 200 entries exist before the upload runs, and the requests are read
    // when no worker is running.
    for (auto& worker : workers) worker.join();
    Frames(1);  // the posted upload
    // Sends what the posted upload left over, such as a remainder smaller than a full batch.
    sink->Flush();

    std::string sent;
    for (const auto& request : http.Requests()) sent += *request.body;
    const auto entries = ErrorEntries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kEach));
    std::size_t total = 0;
    for (const auto& entry : entries) {
        // Workers may interleave, so the order is not compared. Finding the whole entry shows that
        // no other thread's text was mixed into it.
        const auto at = sent.find(entry);
        ASSERT_NE(at, std::string::npos) << entry.substr(0, 40);
        total += entry.size();
    }
    // Equal totals rule out duplicates and extra text such as a drop notice, which the search
    // above would not catch.
    EXPECT_EQ(sent.size(), total);
    EXPECT_EQ(sink->CachedCount(), 0u);
}

}  // namespace
}  // namespace EngineHostTest

// corvel-client through the whole launch chain, and corvel-devserver, as
// processes on this machine: the embedded default, a separate server, a
// corrupted module image and the server's files fetched by curl.
#include "support/ChildProcess.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/http/RecordingHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Looks for the part anywhere in a line, so text that a log puts before it does not matter.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The lines read until `last` appears, the output ends or `limit` passes.
std::vector<std::string> LinesUntil(Testing::ChildProcess& process, const std::string& last,
                                    std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<std::string> lines;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        // The time left is worked out again for each read, so the limit bounds the whole call and
        // not each line. The floor of 1 ms covers a remainder that rounds down to 0 or has just
        // run out since the loop's check.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto line = process.ReadLine(std::max(left, std::chrono::milliseconds(1)));
        // No line means that the output ended or the time ran out. The caller gets what was read
        // so far in both cases and has to check for the line it wanted.
        if (!line) break;
        lines.push_back(*line);
        // The matching line is kept, so callers find it with back(). An empty `last` must be ruled
        // out first, since an empty string is found in every line and would end the read after
        // one.
        if (!last.empty() && line->find(last) != std::string::npos) break;
    }
    return lines;
}

// corvel-devserver on a free port, its address read from its first line.
class DevServerProcess {
public:
    // The process starts in the initializer, and the constructor then blocks for up to 20 seconds
    // until the address is printed. Without that line mBase stays empty, which is why each test
    // asserts on it before use.
    explicit DevServerProcess(std::vector<std::string> extra = {}) : mProcess(Arguments(std::move(extra))) {
        const auto lines = LinesUntil(mProcess, "listening on", std::chrono::seconds(20));
        std::smatch match;
        static const std::regex address("listening on (http://127\\.0\\.0\\.1:[0-9]+)");
        if (!lines.empty() && std::regex_search(lines.back(), match, address)) mBase = match[1];
    }
    const std::string& Base() const { return mBase; }
    Testing::ChildProcess& Process() { return mProcess; }

private:
    // The program's path goes first, as argv[0], and the extra options follow it. The function is
    // static because it runs while the object is still being built.
    static std::vector<std::string> Arguments(std::vector<std::string> extra) {
        std::vector<std::string> argv{CORVEL_DEVSERVER};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
    Testing::ChildProcess mProcess;
    std::string mBase;
};

// Each test gets a temp folder of its own, and the client processes inherit environment variables
// that point into it. The cache therefore starts empty for each test, while several runs inside
// one test share it.
class ClientRunIntegration : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the client embeds a JVM, which does not run under the address sanitizer";
#endif
        // The client's persistent folder, with the content cache, goes under these.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            ::setenv(name, (folder / name).string().c_str(), 1);
        }
    }

    // The client with its standard error joined to its output (the engine's
    // console and the embedded server's log write there).
    static Testing::ChildProcess Client(std::vector<std::string> args) {
        // With sh -c the word after the script becomes $0 and the rest become $@, so the client's
        // path and its arguments reach it unchanged, without further quoting. The exec replaces
        // the shell, so the process that is stopped and waited for is the client itself and the
        // exit status is its own.
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", CORVEL_CLIENT};
        argv.insert(argv.end(), args.begin(), args.end());
        return Testing::ChildProcess(std::move(argv));
    }

    // The status is the raw wait status, to be read with WIFEXITED and WEXITSTATUS; -1 stands
    // until the client has been waited for.
    struct Run {
        std::vector<std::string> lines;
        int status = -1;
    };
    static Run RunToEnd(std::vector<std::string> args) {
        auto client = Client(std::move(args));
        Run run;
        // An empty `last` never matches, so this reads until the output closes or the default 60
        // seconds are over.
        run.lines = LinesUntil(client, "");
        // Its output ends as it exits; it is reaped shortly after.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (client.Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A non-fatal failure, so the steps below still stop and reap a client that hangs, and the
        // caller still gets its lines to print.
        if (client.Running()) ADD_FAILURE() << "the client was still running after its time bound";
        client.Stop();
        run.status = client.Wait();
        return run;
    }

    // With the embedded server the module chats; against another server it
    // is given no chat settings.
    static void ExpectTheWholeRoad(const Run& run, bool chat) {
        // The whole output is joined once and attached to each check, since a failed run can
        // hardly be understood from one missing line.
        std::string all;
        for (const auto& l : run.lines) all += l + "\n";
        // WEXITSTATUS has a meaning only after a normal exit, so a client ended by a signal stops
        // the checks here. The assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(WIFEXITED(run.status)) << all;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << all;
        // The stage lines in order.
        const std::vector<std::string> stages{"[update] CheckResources", "[update] CheckResourcesDone",
                                              "[update] StartGame", "[update] LoadingResources"};
        // Counts the stages seen so far and moves on only when the next expected one appears.
        // Other lines may stand between them, but a missing or misplaced stage leaves the count
        // below 4.
        std::size_t at = 0;
        for (const auto& line : run.lines) {
            // The first stage's text is also the start of the second's. Without the test for
            // "Done", a run that printed only CheckResourcesDone would have it counted as
            // CheckResources.
            if (at < stages.size() && line.starts_with(stages[at]) &&
                (stages[at] != "[update] CheckResources" || line.find("Done") == std::string::npos)) {
                ++at;
            }
        }
        EXPECT_EQ(at, stages.size()) << all;
        EXPECT_TRUE(Has(run.lines, "Corvel.GameStart started")) << all;
        EXPECT_TRUE(Has(run.lines, "Welcome aboard, Corvel! The harbour lights are on.")) << all;
        EXPECT_TRUE(Has(run.lines, "Corvel.GameStart stopped")) << all;
        // The chat lines must come after the module has started, so only the output from that line
        // on is searched. If the module never started, the list is empty and the checks below
        // fail.
        const auto started = std::find_if(run.lines.begin(), run.lines.end(),
                                          [](const std::string& l) { return l.find("Corvel.GameStart started") != std::string::npos; });
        const std::vector<std::string> after(started, run.lines.end());
        if (chat) {
            EXPECT_TRUE(Has(after, "chat: initialized, channels C7_serverId_w1")) << all;
            // The first digit may not be 0, so a message id of 0 does not count as sent.
            static const std::regex sent("chat: sent, message id [1-9][0-9]*");
            EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& l) { return std::regex_search(l, sent); }))
                << all;
            EXPECT_FALSE(Has(after, "chat: failed")) << all;
        } else {
            EXPECT_TRUE(Has(after, "chat: not configured")) << all;
        }
    }

    // Picks the server's log lines for requests of .bundle and .so files. The version file and the
    // manifest do not match, so a run that fetches only those counts as having downloaded nothing.
    // The lines must hold the server's log, which the embedded server writes to the client's
    // standard error.
    static std::vector<std::string> Downloads(const std::vector<std::string>& lines) {
        static const std::regex bundle("GET /cdn/android/googleplay/[^ ]+\\.(bundle|so) -> ");
        std::vector<std::string> found;
        for (const auto& l : lines) {
            if (std::regex_search(l, bundle)) found.push_back(l);
        }
        return found;
    }

    Testing::TempFolder folder;
};

TEST_F(ClientRunIntegration, EmbeddedServerRunsTheChainToTheModuleAndASecondRunDownloadsNothing) {
    const Run first = RunToEnd({});
    ExpectTheWholeRoad(first, true);
    // Plain bar lines (not a terminal), the last one complete.
    std::vector<std::string> bars;
    // These two openings keep out the stage lines, which also start with a bracket.
    for (const auto& l : first.lines) {
        if (l.starts_with("[#") || l.starts_with("[-")) bars.push_back(l);
    }
    ASSERT_FALSE(bars.empty());
    EXPECT_NE(bars.back().find("] 100%"), std::string::npos) << bars.back();
    EXPECT_NE(bars.back().find("MB ("), std::string::npos) << bars.back();
    // With more than two bars, at least one lies between the first and the last.
    EXPECT_GT(bars.size(), 2u) << "the progress was never seen between 0 and 100%";
    EXPECT_EQ(Downloads(first.lines).size(), 5u);

    const Run second = RunToEnd({});
    ExpectTheWholeRoad(second, true);
    // Compares with an empty list instead of a size of 0, so that a failure prints the files that
    // were fetched.
    EXPECT_EQ(Downloads(second.lines), std::vector<std::string>{});
}

// One damage at a time to the cache a first run left. A file of the wrong
// size is fetched again by the next run's update; one of the right size is
// found by its load, which deletes it and fetches it again in the same run.
TEST_F(ClientRunIntegration, ADamagedCacheIsRepairedByTheNextRuns) {
    ExpectTheWholeRoad(RunToEnd({}), true);
    std::filesystem::path cache;
    // Searches the temp folder for the cache instead of assuming where the client puts it. Both
    // the version file and the folder that holds it must carry the package's name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        if (entry.path().filename() == "HarborKeeper.version" && entry.path().parent_path().filename() == "HarborKeeper") {
            cache = entry.path().parent_path();
        }
    }
    ASSERT_FALSE(cache.empty());
    // The cached names go on after the part known here, so a file is found by its prefix. An empty
    // path means there is none.
    const auto file = [&](const std::string& prefix) {
        for (const auto& entry : std::filesystem::directory_iterator(cache)) {
            if (entry.path().filename().string().starts_with(prefix)) return entry.path();
        }
        return std::filesystem::path();
    };
    // The last column tells whether the run is expected to report a deletion from the cache. The
    // two images and the manifest keep their size and get one changed byte; the last file is cut
    // to half its size.
    const struct {
        const char* prefix;
        bool truncate;
        bool foundByItsLoad;
    } cases[] = {
        {"boot_", false, true},
        {"gamestart_", false, true},
        {"HarborKeeper_1.0.0.manifest", false, false},
        {"seascape_near_", true, false},
    };
    // The cases share one cache and run one after the other, so each damage meets what the run
    // before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const auto damaged = file(c.prefix);
        ASSERT_FALSE(damaged.empty());
        const auto size = std::filesystem::file_size(damaged);
        if (c.truncate) {
            std::filesystem::resize_file(damaged, size / 2);
        } else {
            // Opening for both input and output keeps the content, where output alone would empty
            // the file and change its size.
            std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(30);
            const char b = static_cast<char>(f.get());
            // Reading the byte moved the position on to 31, so it is set back to write over the
            // same byte; a file stream also needs a seek between a read and a write. The XOR flips
            // one bit, turning 0x61 into 0x41 for example, so the byte is sure to differ.
            f.seekp(30);
            f.put(static_cast<char>(b ^ 0x20));
        }
        const Run repaired = RunToEnd({});
        ExpectTheWholeRoad(repaired, true);
        EXPECT_EQ(Has(repaired.lines, "deleted from the cache"), c.foundByItsLoad);
        // Only the manifest case ends here. Its file is neither a .bundle nor a .so, so Downloads
        // would not show it.
        if (!c.truncate && !c.foundByItsLoad) continue;
        // One download means that the damaged file was fetched again and the undamaged ones came
        // from the cache.
        EXPECT_EQ(Downloads(repaired.lines).size(), 1u);
        // The file is looked up anew and must have the size it had before the damage.
        EXPECT_EQ(std::filesystem::file_size(file(c.prefix)), size);
    }
}

TEST_F(ClientRunIntegration, ASeparateDevServerRunsTheSameRoad) {
    DevServerProcess server;
    ASSERT_FALSE(server.Base().empty());
    ExpectTheWholeRoad(RunToEnd({"--manifest-url", server.Base() + "/manifest"}), false);
}

TEST_F(ClientRunIntegration, ACorruptedModuleImageIsNeverStarted) {
    DevServerProcess server({"--corrupt", "gamestart_"});
    ASSERT_FALSE(server.Base().empty());
    auto client = Client({"--manifest-url", server.Base() + "/manifest"});
    // Waits for a line that must not come, so a passing run normally takes the full 8 seconds.
    // That time also leaves room for the client to ask again.
    const auto lines = LinesUntil(client, "Corvel.GameStart started", std::chrono::seconds(8));
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_FALSE(Has(lines, "Corvel.GameStart started")) << all;
    EXPECT_TRUE(Has(lines, "the SHA-256 does not match the manifest")) << all;
    // A bad image does not end the client; it stays up and goes on trying.
    EXPECT_TRUE(client.Running()) << all;
    client.Stop();
    // The bad image was served, and asked for again.
    const auto served = LinesUntil(server.Process(), "", std::chrono::seconds(1));
    // The server is still running, so its log was read for one second and not to its end. At least
    // two requests are expected, the first try and a repeat; how many more fit into the time is
    // left open.
    EXPECT_GE(std::count_if(served.begin(), served.end(),
                            [](const std::string& l) { return l.find("GET /cdn/android/googleplay/1.0.0/gamestart_") != std::string::npos; }),
              2);
}

// The person at the terminal reads why the client does not get on, on
// standard output alone.
TEST_F(ClientRunIntegration, EachFailedAttemptIsALineOnStandardOutput) {
    DevServerProcess server({"--corrupt", "gamestart_"});
    ASSERT_FALSE(server.Base().empty());
    // Standard error is thrown away here, so a message that went only there would make the test
    // fail.
    Testing::ChildProcess client(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", CORVEL_CLIENT, "--manifest-url", server.Base() + "/manifest"});
    // Stops at the first line that announces a retry, which makes it the last line read and the
    // one checked below.
    const auto lines = LinesUntil(client, "; retrying", std::chrono::seconds(8));
    client.Stop();
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    ASSERT_FALSE(lines.empty()) << all;
    EXPECT_TRUE(lines.back().starts_with("[update] failed: content download: ")) << all;
    EXPECT_NE(lines.back().find("SHA-256"), std::string::npos) << all;
}

// A forced update waits on the update screen's tip panel; the terminal shows
// its message and its button.
TEST_F(ClientRunIntegration, AForcedUpdateShowsTheTipPanelOnTheTerminal) {
    Framework::Testing::RecordingHttpServer manifest;
    // The answer has both the store address and the enabled toggle for the forced update. No
    // content server is needed, since the client is expected to stop at the panel.
    manifest.Script("/m", {{200, R"({"success":true,"data":{"forceUpdateUrl":"https://store.example/app",
                                 "featureToggles":{"CheckForceUpdate":{"enabled":true}}}})"}});
    Testing::ChildProcess client(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", CORVEL_CLIENT, "--manifest-url", manifest.Url("/m")});
    const auto lines = LinesUntil(client, "[update] ForceUpdatePanel", std::chrono::seconds(8));
    client.Stop();
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    ASSERT_FALSE(lines.empty()) << all;
    // The whole line is compared, with the panel's message and then its button in brackets.
    EXPECT_EQ(lines.back(), "[update] ForceUpdatePanel: App Update Required [Go]") << all;
}

class DevServerIntegration : public ::testing::Test {
protected:
    // The -f option turns an HTTP error status into a failing exit code, which the check on the
    // status then reports with the address. The single quotes keep the shell from reading the ? in
    // an address as a pattern.
    static std::string Fetch(const std::string& url, const std::filesystem::path& to) {
        const auto result = Framework::Testing::RunCommand("curl -sf -o '" + to.string() + "' '" + url + "'");
        EXPECT_EQ(result.status, 0) << url << ": " << result.output;
        return Testing::ReadText(to);
    }
    Testing::TempFolder folder;
};

TEST_F(DevServerIntegration, CurlFetchesTheManifestAndAContentFileMatchingItsDigest) {
    DevServerProcess server;
    ASSERT_FALSE(server.Base().empty());
    const auto answer = nlohmann::json::parse(Fetch(server.Base() + "/manifest?clientPlatform=android", folder / "answer"));
    EXPECT_TRUE(answer.at("success").get<bool>());
    const auto& data = answer.at("data");
    // The content address is built from the address the server itself listens on, so the fetches
    // below work with whichever free port it got.
    EXPECT_EQ(data.at("bundleCdn"), server.Base() + "/cdn");
    EXPECT_EQ(data.at("clientPlatform"), "android");
    EXPECT_EQ(data.at("clientChannel"), "googleplay");
    EXPECT_TRUE(data.at("featureToggles").at("VideoFallback").at("enabled").get<bool>());
    const std::string base = server.Base() + "/cdn/android/googleplay/" + data.at("bundleR").get<std::string>() + "/";

    std::string version = Fetch(base + "HarborKeeper.version?t=1", folder / "version");
    while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back())) != 0) version.pop_back();
    // The version text becomes part of the file name, so white space at its end had to go first:
    // "1.0.0" and a line break would otherwise give an address that does not exist.
    const auto manifest = nlohmann::json::parse(Fetch(base + "HarborKeeper_" + version + ".manifest", folder / "manifest"));
    const auto& bundles = manifest.at("bundles");
    // Takes the first bundle marked raw, so the test depends on no file name. The template keyword
    // is needed because b's type is a template parameter here.
    const auto raw = std::find_if(bundles.begin(), bundles.end(), [](const auto& b) { return b.at("raw").template get<bool>(); });
    ASSERT_NE(raw, bundles.end());
    const auto file = folder / "module";
    Fetch(base + raw->at("fileName").get<std::string>(), file);
    const auto sum = Framework::Testing::RunCommand("sha256sum '" + file.string() + "'");
    // The tool prints the digest as 64 hex digits followed by the file's name, so only the first
    // 64 characters are compared.
    EXPECT_EQ(sum.output.substr(0, 64), raw->at("sha256").get<std::string>());

    // Nothing outside the package's folder, nor another version.
    for (const char* path : {"/cdn/android/googleplay/9.9.9/HarborKeeper.version", "/cdn/android/googleplay/1.0.0/..%2fx",
                             "/cdn/android/googleplay/1.0.0/missing.bundle", "/other"}) {
        // There is no -f here: curl should print the status code instead of failing on it, and the
        // body is thrown away. The slash in the second path is written as %2f so that curl does
        // not resolve the two dots itself and the server gets to see them.
        const auto status = Framework::Testing::RunCommand("curl -s -o /dev/null -w '%{http_code}' '" + server.Base() + path + "'");
        EXPECT_EQ(status.output, "404") << path;
    }
}

}  // namespace

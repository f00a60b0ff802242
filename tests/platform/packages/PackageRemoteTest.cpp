/*
 * Runs content packages against local HTTP servers and checks how remote bundles are fetched,
 * verified, cached, repaired and cleaned up. The base fixture builds the package and copies its
 * host folder to nginx; most tests then start a package, bring version and manifest up to date,
 * and download or load. A derived fixture adds a peer that misbehaves according to a mode in the
 * URL and counts its requests. Small service classes steer URLs, the question of what is built in,
 * and the opening of bundles. A restart is Destroy followed by Initialize, with the cache folder
 * on disk carrying the state across.
 */
#include "PackageFixture.h"

#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/StoredForm.h"
#include "platform/packages/runtime/Remote.h"
#include "platform/packages/runtime/Services.h"

#include "platform/http/HttpClient.h"

#include "support/http/NginxServer.h"
#include "support/http/PythonHttpServer.h"

#include <fstream>
#include <future>
#include <latch>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Testing::ShellQuote;

TEST(ContentUrls, PlainHttpOnlyToLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://cdn.example.test/a", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.9.8.7/a", true},
        {"http://localhost/a", true},
        {"http://[::1]:81/a", true},
        {"http://example.test/a", false},
        {"http://127.0.0.1.example.test/a", false},
        {"http://user@10.0.0.1/a", false},
        {"ftp://127.0.0.1/a", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(Packages::IsAllowedContentUrl(url), allowed) << url;
}

// Joins base and file name with a slash. The base may also end in a query: "/slow?ms=6000&f=" and
// "x.bundle" give "f=/x.bundle", so the name travels as part of the query value.
class Hosts final : public Packages::IRemoteServices {
public:
    Hosts(std::string main, std::string fallback) : mMain(std::move(main)), mFallback(std::move(fallback)) {}
    std::string GetRemoteMainURL(std::string_view fileName) override { return mMain + "/" + std::string(fileName); }
    std::string GetRemoteFallbackURL(std::string_view fileName) override { return mFallback + "/" + std::string(fileName); }

private:
    std::string mMain, mFallback;
};

// Packages whose "art" and "uses-art" bundles are tagged for predownload and
// not built in, served by nginx from corvel-pack's host folder.
class PackageRemoteIntegration : public Testing::PackageFixture {
protected:
    // The description must be edited before Build, which works from it, and nginx can be filled
    // only after Build has made out/host. Three bundles marked as not built in leave something to
    // download: two by the Predownload tag, three without a tag filter.
    void SetUp() override {
        PackageFixture::SetUp();
        auto d = nlohmann::json::parse(mDescription);
        for (auto& b : d["bundles"]) {
            const std::string name = b["name"];
            if (name == "art" || name == "uses-art") {
                b["builtin"] = false;
                b["tags"] = {"Predownload"};
            }
            if (name == "movie") b["builtin"] = false;
        }
        mDescription = d.dump();
        Build();
        mNginx = std::make_unique<Testing::NginxServer>(
            Testing::NginxOptions{false, "access_log " + (mFolder / "access.log").string() + ";"});
        fs::copy(mFolder / "out" / "host", mNginx->DocumentRoot(), fs::copy_options::recursive);
    }

    // Tests take this text before a step and afterwards compare it or cut by its length, so that
    // earlier requests do not count.
    std::string AccessLog() const { return Testing::ReadText(mFolder / "access.log"); }
    fs::path Served(std::string_view bundle) const { return mNginx->DocumentRoot() / Bundle(bundle).fileName; }

    // Host mode with nginx as both servers; the caller adds its services.
    Packages::HostPlayModeParameters NginxHost() const {
        Packages::HostPlayModeParameters p;
        p.RemoteServices = std::make_shared<Hosts>(mNginx->Url(""), mNginx->Url(""));
        return p;
    }

    // An empty main means nginx, and an empty fallback means the same server as main. A test that
    // passes only a faulty main therefore gets no healthy fallback behind it.
    std::shared_ptr<Packages::ResourcePackage> Start(std::string main = {}, std::string fallback = {}, bool web = false) {
        if (main.empty()) main = mNginx->Url("");
        if (fallback.empty()) fallback = main;
        auto hosts = std::make_shared<Hosts>(main, fallback);
        if (web) {
            Packages::WebPlayModeParameters p;
            p.RemoteServices = hosts;
            return Init(p);
        }
        Packages::HostPlayModeParameters p;
        p.RemoteServices = hosts;
        return Init(p);
    }

    // Version and manifest brought up to date, asserted.
    void Update(const std::shared_ptr<Packages::ResourcePackage>& package) {
        auto version = package->RequestPackageVersionAsync(true, 60);
        // A failed ASSERT leaves only this function, which has to return void for it; the calling
        // test goes on.
        ASSERT_TRUE(Frames(version));
        ASSERT_EQ(version->LastError(), "");
        EXPECT_EQ(version->PackageVersion(), "3.0.0");
        auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), true, 60, false);
        ASSERT_TRUE(Frames(manifest));
        ASSERT_EQ(manifest->LastError(), "");
    }

    static std::vector<std::string> Predownload() { return {"Predownload"}; }

    std::unique_ptr<Testing::NginxServer> mNginx;
};

TEST_F(PackageRemoteIntegration, HostRoadDownloadsVerifiesAndKeepsTheCache) {
    auto package = Start();
    EXPECT_EQ(package->GetPackageVersion(), "3.0.0");  // the built-in manifest
    Update(package);
    EXPECT_NE(AccessLog().find("GET /Fixture.version?t="), std::string::npos) << AccessLog();
    const auto tags = Predownload();
    // At most 10 files at once, and up to 3 further tries after a failed first one.
    auto downloader = package->CreateResourceDownloader(&tags, 10, 3, 60);
    ASSERT_EQ(downloader->TotalDownloadCount(), 2);
    EXPECT_EQ(downloader->TotalDownloadBytes(), static_cast<std::int64_t>(Bundle("art").size + Bundle("uses-art").size));
    std::vector<bool> over;
    downloader->AddOnDownloadOver([&](bool ok) { over.push_back(ok); });
    // Asked before and after the download: true while the sprite's bundles are neither built in
    // nor cached, false once they are in the cache.
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("UI/corner"));
    downloader->BeginDownload();
    ASSERT_TRUE(Frames(downloader));
    EXPECT_EQ(downloader->LastError(), "");
    EXPECT_EQ(over, std::vector<bool>{true});
    EXPECT_EQ(downloader->CurrentDownloadCount(), 2);
    for (const char* name : {"art", "uses-art"}) {
        const fs::path cached = package->CacheFolder() / Bundle(name).fileName;
        // The digest comes from an outside tool, so the check does not rest on the code that
        // verified the download. The first 64 characters of the output are the hex SHA-256; the
        // file name follows them.
        const auto sum = Framework::Testing::RunCommand("sha256sum " + ShellQuote(cached));
        EXPECT_EQ(sum.output.substr(0, 64), Bundle(name).sha256) << name;
    }
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("UI/corner"));
    auto corner = package->LoadAssetSync("UI/corner", Framework::TypeOf<Engine::Sprite>());
    EXPECT_EQ(corner->LastError(), "");
    corner->Release();

    // A second start reads the saved manifest and fetches no bundle.
    Packages::ContentPackages::Destroy();
    Packages::ContentPackages::Initialize();
    // Taken before Start, so that a version or manifest request made by the start itself would
    // show up as a change too.
    const std::string before = AccessLog();
    auto again = Start();
    EXPECT_EQ(again->CreateResourceDownloader(&tags, 10, 3, 60)->TotalDownloadCount(), 0);
    EXPECT_EQ(AccessLog(), before);
    auto same = again->UpdatePackageManifestAsync("3.0.0", true, 60, false);
    EXPECT_TRUE(same->IsDone());  // the active version, done at once
    EXPECT_EQ(AccessLog(), before);
}

TEST_F(PackageRemoteIntegration, BadFilesAreRetriedReportedAndNeverKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& served)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }, "HTTP status 404"},
        {"wrong bytes",
         [](const fs::path& f) {
             // Opening for both in and out keeps the existing content. Bytes 10 and 11 are
             // overwritten and the size stays as it was, which leaves the hash to notice the
             // damage.
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(10);
             s.put('\x5a').put('\x5b');
         },
         "SHA-256"},
        {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "tail"; }, "larger than"},
        // The short part is kept and asked for by range, which the server's
        // shorter file cannot answer; the part is then dropped and so on.
        {"shorter", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, "HTTP status 416"},
    };
    auto package = Start();
    Update(package);
    // The good bytes, kept because a case starts by putting them back: the one before may have
    // removed, cut or extended the served file.
    const std::string original = Testing::ReadText(Served("art"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The stream is a temporary and closes at the end of the statement, so the file is
            // written out before the damage is done to it.
            std::ofstream(Served("art"), std::ios::binary | std::ios::trunc) << original;
        }
        c.damage(Served("art"));
        const auto log = AccessLog();
        const std::vector<std::string> tags{"Predownload"};
        auto downloader = package->CreateResourceDownloader(&tags, 10, 3, 60);
        std::vector<std::string> errors;
        downloader->AddOnDownloadError([&](const std::string& file, const std::string& error) { errors.push_back(file + ": " + error); });
        downloader->BeginDownload();
        ASSERT_TRUE(Frames(downloader));
        EXPECT_NE(downloader->LastError().find(c.error), std::string::npos) << downloader->LastError();
        // One report for the file, not one for each try: art fails four times and uses-art comes
        // through.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(Bundle("art").fileName, 0), 0u);
        // Four tries of the bad file.
        const std::string later = AccessLog().substr(log.size());
        // A log line names the file once, so occurrences count tries: the first and 3 retries make
        // 4. In the "shorter" case the answers alternate between half the file and 416, so the
        // fourth try ends on 416 and that is the error reported.
        std::size_t tries = 0;
        for (auto at = later.find(Bundle("art").fileName); at != std::string::npos; at = later.find(Bundle("art").fileName, at + 1)) {
            ++tries;
        }
        EXPECT_EQ(tries, 4u);
        EXPECT_FALSE(fs::exists(package->CacheFolder() / Bundle("art").fileName));
        const fs::path part = package->CacheFolder() / (Bundle("art").fileName + ".part");
        // A part may stay behind for a later resume, but only while it is shorter than the bundle;
        // one of full size would mean that bad bytes were kept.
        EXPECT_TRUE(!fs::exists(part) || fs::file_size(part) < Bundle("art").size);
        // Both files go so that the next case begins with no part to resume and with two bundles
        // to fetch again.
        fs::remove(part);
        fs::remove(package->CacheFolder() / Bundle("uses-art").fileName);
    }
}

TEST_F(PackageRemoteIntegration, ADeadMainHostFallsBack) {
    // Nothing is expected to listen on port 1, so the version, the manifest and the bundles all
    // have to come through the fallback.
    auto package = Start("http://127.0.0.1:1", mNginx->Url(""));
    Update(package);
    auto downloader = package->CreateResourceDownloader(nullptr, 2, 3, 60);
    EXPECT_EQ(downloader->TotalDownloadCount(), 3);  // art, uses-art, movie
    int most = 0;
    // Sampled as files start. With three files and a limit of 2 one of them has to wait, so the
    // bound below is really put to use.
    downloader->AddOnStartDownloadFile([&](const std::string&, std::int64_t) { most = std::max(most, downloader->InFlight()); });
    downloader->BeginDownload();
    ASSERT_TRUE(Frames(downloader));
    EXPECT_EQ(downloader->LastError(), "");
    EXPECT_LE(most, 2);
}

// The fault peer serves the host folder under /files/MODE/.
class PackageFaultIntegration : public PackageRemoteIntegration {
protected:
    void SetUp() override {
        PackageRemoteIntegration::SetUp();
        // The base SetUp has to run first, since it builds the out/host folder that the peer
        // serves.
        mPeer = std::make_unique<Testing::PythonHttpServer>(std::vector<std::string>{"--root", (mFolder / "out" / "host").string()});
    }
    nlohmann::json Stats() const {
        Http::HttpRequest request;
        request.url = mPeer->Url("/stats");
        auto outcome = Http::HttpClient::Shared().Send(request);
        // No frame is run while waiting, so the client has to finish the request without the main
        // loop.
        EXPECT_TRUE(Testing::WaitUntil([&] { return outcome.IsDone(); }, [] {}));
        return nlohmann::json::parse(Http::BodyText(outcome.Result()->body));
    }
    // Every bundle of the package through `mode`, asserted to succeed.
    std::shared_ptr<Packages::ResourceDownloaderOperation> DownloadAll(const std::string& mode, int maxConcurrent = 10) {
        // Version and manifest come through nginx first. After the restart the saved manifest is
        // used, so the peer sees bundle requests alone and its counts can be compared exactly.
        auto package = Start(mNginx->Url(""));
        Update(package);
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        // With no fallback given, the fallback is the peer as well, and a retry cannot get round
        // the fault.
        auto faulty = Start(mPeer->Url("/files/" + mode));
        auto downloader = faulty->CreateResourceDownloader(nullptr, maxConcurrent, 3, 60);
        downloader->BeginDownload();
        EXPECT_TRUE(Frames(downloader));
        EXPECT_EQ(downloader->LastError(), "");
        for (const char* name : {"art", "uses-art", "movie"}) {
            EXPECT_EQ(Testing::ReadText(faulty->CacheFolder() / Bundle(name).fileName), Testing::ReadText(Served(name))) << name;
        }
        return downloader;
    }
    std::unique_ptr<Testing::PythonHttpServer> mPeer;
};

TEST_F(PackageFaultIntegration, ADroppedBodyResumesWithARange) {
    DownloadAll("drop");
    // Three files, each cut off once and then resumed by range, make 3 ranged requests out of 6.
    // The stats requests are not part of the count, or the second figure would not fit.
    EXPECT_EQ(Stats()["ranged"], 3);
    EXPECT_EQ(Stats()["requests"], 6);
}

TEST_F(PackageFaultIntegration, AServerIgnoringTheRangeRestartsTheFile) {
    // A part of the right file from an earlier, interrupted run.
    const fs::path cache = mFolder / "persistent" / "ContentPackages" / "Fixture";
    // No package has started yet, so the folder may not exist. Its path must be the one the
    // package uses as its cache folder, or the part would go unnoticed.
    fs::create_directories(cache);
    const std::string art = Testing::ReadText(Served("art"));
    mFolder.Write(cache / (Bundle("art").fileName + ".part"), art.substr(0, art.size() / 3));
    DownloadAll("ignore-range");
    // One request a file: the whole body replaced the part in the same try.
    EXPECT_EQ(Stats()["requests"], 3);
}

TEST_F(PackageFaultIntegration, ARangedAnswerFromAnotherOffsetIsNeverLaidOverThePart) {
    // retries: how many tries beyond the first the answer may cost.
    const struct {
        const char* mode;
        int retries;
        int requests;
    } cases[] = {
        {"range-from-zero", 0, 3},  // the whole file again, taken in the same try
        {"range-shifted", 1, 4},    // useless: the part empties and the next try starts at 0
    };
    // Saves the manifest through nginx once. The cases restart on it and so ask the peer for
    // bundles only.
    auto package = Start(mNginx->Url(""));
    Update(package);
    const std::string art = Testing::ReadText(Served("art"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        const fs::path cache = mFolder / "persistent" / "ContentPackages" / "Fixture";
        // Finished files from the case before would leave nothing to download. Removing a file
        // that is not there is no error.
        for (const char* name : {"art", "uses-art", "movie"}) fs::remove(cache / Bundle(name).fileName);
        // Half of the right bytes, so that the request for art asks for a range. An answer from
        // another offset, appended to them, would give a file with the wrong hash.
        mFolder.Write(cache / (Bundle("art").fileName + ".part"), art.substr(0, art.size() / 2));
        // One peer serves both cases and its count keeps growing, so a case is judged by the
        // difference: 3 is one request for each file, 4 is a second one for art.
        const int before = Stats()["requests"].get<int>();
        auto faulty = Start(mPeer->Url(std::string("/files/") + c.mode));
        auto downloader = faulty->CreateResourceDownloader(nullptr, 10, c.retries, 60);
        downloader->BeginDownload();
        ASSERT_TRUE(Frames(downloader));
        EXPECT_EQ(downloader->LastError(), "");
        EXPECT_EQ(Testing::ReadText(cache / Bundle("art").fileName), art);
        EXPECT_EQ(Stats()["requests"].get<int>() - before, c.requests);
    }
}

TEST_F(PackageFaultIntegration, AServerErrorIsRetriedAndInFlightStaysBounded) {
    // The three files each need a second try, which gives the 6 requests expected below, while
    // CurrentDownloadCount still counts files and ends at 3.
    auto downloader = DownloadAll("flaky", 2);
    EXPECT_EQ(downloader->CurrentDownloadCount(), 3);
    EXPECT_EQ(Stats()["requests"], 6);
    // Measured by the peer, independently of the downloader's own InFlight. The lower bound shows
    // that the peer measured anything at all.
    EXPECT_LE(Stats()["in_flight_max"].get<int>(), 2);
    EXPECT_GE(Stats()["in_flight_max"].get<int>(), 1);
}

TEST_F(PackageRemoteIntegration, AStalledBodyEndsTheTryAfterTheSilence) {
    Testing::PythonHttpServer slow;
    auto hosts = std::make_shared<Hosts>(slow.Url("/slow?ms=6000&f="), slow.Url("/slow?ms=6000&f="));
    Packages::FetchOptions options;
    // The limit is on silence, and there is just one try. The 5 second bound below lies between
    // this 1 second and the 6000 ms in the URL, so waiting for the server to go on would fail the
    // test.
    options.stallTimeout = std::chrono::seconds(1);
    options.tries = 1;
    std::promise<std::string> result;
    const auto start = std::chrono::steady_clock::now();
    Packages::FetchRemoteFile(hosts, "x.bundle", options, {},
                              [&](std::string error, std::vector<std::uint8_t>) { result.set_value(std::move(error)); });
    // Blocks without running frames, so the callback must not depend on the main loop.
    const std::string error = result.get_future().get();
    EXPECT_NE(error.find("No bytes arrived"), std::string::npos) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A loopback content server cannot send a content file or a script module on
// to plain http elsewhere: each try fails naming the rule.
TEST(ContentRedirects, PlainHttpOffLoopbackIsNeverFollowed) {
    Testing::PythonHttpServer server;
    // The two URLs differ in path and redirect code, but the error names only scheme and host, so
    // one text fits whichever was tried last. A .invalid name cannot resolve; a redirect that was
    // followed would therefore fail with a different error.
    auto hosts = std::make_shared<Hosts>(server.Url("/redirect?to=http://cdn.invalid/main/"),
                                         server.Url("/redirect?code=307&to=http://cdn.invalid/fallback/"));
    for (const char* file : {"harbor_art_3f2a.bundle", "HarborKeeper.so.bytes"}) {
        std::promise<std::string> result;
        Packages::FetchRemoteFile(hosts, file, {}, {},
                                  [&](std::string error, std::vector<std::uint8_t>) { result.set_value(std::move(error)); });
        const std::string error = result.get_future().get();
        EXPECT_NE(error.find("Refused a redirect to http://cdn.invalid: the URL rule allows only https, or http only to "
                             "a loopback host."),
                  std::string::npos)
            << file << ": " << error;
    }
}

TEST_F(PackageRemoteIntegration, WebModeFetchesOnAsyncLoadOnly) {
    auto package = Start({}, {}, true);
    // Web mode starts without a manifest, where host mode already has the built-in 3.0.0 at this
    // point.
    EXPECT_EQ(package->GetPackageVersion(), "");
    Update(package);
    // The synchronous load has to come first, while nothing is cached. After the asynchronous one
    // the bundles are in the cache, and it could no longer show the failure.
    auto sync = package->LoadAssetSync("UI/corner", Framework::TypeOf<Engine::Sprite>());
    EXPECT_NE(sync->LastError().find("missing"), std::string::npos) << sync->LastError();
    sync->Release();
    auto async = package->LoadAssetAsync("UI/corner", Framework::TypeOf<Engine::Sprite>());
    ASSERT_TRUE(Frames(async));
    EXPECT_EQ(async->LastError(), "");
    async->Release();
    EXPECT_TRUE(fs::exists(package->CacheFolder() / Bundle("uses-art").fileName));
    // Web mode keeps its files under "cache", not under "persistent" where the host mode tests
    // find theirs.
    EXPECT_TRUE(fs::path(package->CacheFolder()).string().starts_with((mFolder / "cache").string()));
}

// Flips one bit of the byte at the given offset, so 0x41 becomes 0x61. XOR with 0x20 changes any
// value, so the content is sure to differ while the size stays the same. The offset must lie
// inside the file. The seekp goes back over the byte just read, and a file stream needs a seek
// between reading and writing anyway.
void FlipByte(const fs::path& file, std::streamoff at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(at);
    const char c = static_cast<char>(f.get());
    f.seekp(at);
    f.put(static_cast<char>(c ^ 0x20));
}

TEST_F(PackageRemoteIntegration, ADamagedCacheIsRepairedOnTheNextStart) {
    const struct {
        const char* name;
        const char* bundle;  // damaged; none for the saved manifest
        bool truncate;
        const char* location;
    } cases[] = {
        {"a flipped byte in a bundle", "uses-art", false, "UI/corner"},
        {"a truncated bundle", "art", true, "UI/corner"},
        {"a flipped byte in a raw file", "movie", false, "Video/intro"},
        {"a flipped byte in the saved manifest", nullptr, false, "UI/corner"},
    };
    const auto sprite = &Framework::TypeOf<Engine::Sprite>();
    // Returns the error text, empty on success. It is copied out before the handle is released.
    const auto load = [&](const std::shared_ptr<Packages::ResourcePackage>& package, const char* location) {
        if (std::string_view(location) == "Video/intro") {
            auto h = package->LoadRawFileAsync(location);
            EXPECT_TRUE(Frames(h));
            std::string error = h->LastError();
            h->Release();
            return error;
        }
        auto h = package->LoadAssetAsync(location, *sprite);
        EXPECT_TRUE(Frames(h));
        std::string error = h->LastError();
        h->Release();
        return error;
    };
    // Returns how many files were missing, read before the download begins; the download itself is
    // expected to succeed even when that is 0.
    const auto downloadAll = [&](const std::shared_ptr<Packages::ResourcePackage>& package) {
        auto downloader = package->CreateResourceDownloader(nullptr, 10, 3, 60);
        const int count = downloader->TotalDownloadCount();
        downloader->BeginDownload();
        EXPECT_TRUE(Frames(downloader));
        EXPECT_EQ(downloader->LastError(), "");
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        // Removed between Destroy and the next start, so that a case begins with an empty cache
        // and has to download three files.
        fs::remove_all(mFolder / "persistent");
        auto first = Start();
        Update(first);
        ASSERT_EQ(downloadAll(first), 3);
        const fs::path cache = first->CacheFolder();
        const std::string intact = c.bundle == nullptr ? "" : Testing::ReadText(cache / Bundle(c.bundle).fileName);
        if (c.bundle == nullptr) {
            FlipByte(cache / Packages::ManifestFileName("Fixture", "3.0.0"), 20);
        } else if (c.truncate) {
            // Seven bytes short. A wrong size is noticed without loading the bundle, so the second
            // start's downloader lists this file as missing.
            fs::resize_file(cache / Bundle(c.bundle).fileName, Bundle(c.bundle).size - 7);
        } else {
            // Inside the bundle's index, or the raw file's bytes.
            FlipByte(cache / Bundle(c.bundle).fileName, 30);
        }

        // The next start.
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        auto second = Start();
        // This holds with a damaged saved manifest too; the built-in manifest carries the same
        // version.
        EXPECT_EQ(second->GetPackageVersion(), "3.0.0");
        Update(second);
        if (c.bundle != nullptr && !c.truncate) {
            // Same size: only its load finds the damage; it drops the file
            // and fetches it again before it goes on.
            EXPECT_EQ(load(second, c.location), "");
            EXPECT_EQ(Testing::ReadText(cache / Bundle(c.bundle).fileName), intact);
        }
        // 1 for the truncated bundle. 0 for the flipped ones, which the load above has already
        // replaced, and 0 for the manifest case, whose bundles were never touched.
        EXPECT_EQ(downloadAll(second), c.truncate ? 1 : 0);
        EXPECT_EQ(load(second, c.location), "");
        if (c.bundle != nullptr) {
            EXPECT_EQ(Testing::ReadText(cache / Bundle(c.bundle).fileName), intact);
        }
        // The saved manifest must match the digest in its hash file; in the manifest case this
        // shows that the flipped byte is gone after Update.
        const auto sum = Framework::Testing::RunCommand("sha256sum " + ShellQuote(cache / Packages::ManifestFileName("Fixture", "3.0.0")));
        EXPECT_EQ(sum.output.substr(0, 64), Testing::ReadText(cache / Packages::HashFileName("Fixture", "3.0.0")).substr(0, 64));
    }
}

// Routes one file to another server.
class Routed final : public Packages::IRemoteServices {
public:
    Routed(std::string base, std::string file, std::string elsewhere)
        : mBase(std::move(base)), mFile(std::move(file)), mElsewhere(std::move(elsewhere)) {}
    // The other address is joined without a slash because it ends in an open query value such as
    // "f=". The fallback gives the same answer, so the routed file cannot get round the slow
    // server.
    std::string GetRemoteMainURL(std::string_view fileName) override {
        return fileName == mFile ? mElsewhere + std::string(fileName) : mBase + "/" + std::string(fileName);
    }
    std::string GetRemoteFallbackURL(std::string_view fileName) override { return GetRemoteMainURL(fileName); }

private:
    std::string mBase, mFile, mElsewhere;
};

TEST_F(PackageRemoteIntegration, AStalledOnDemandFetchHoldsUpNoOtherLoadNorTheShutdown) {
    Testing::PythonHttpServer slow;
    Packages::WebPlayModeParameters p;
    // UI/corner needs art, which hangs on the slow server, while Text/hello needs only base, which
    // nginx delivers.
    p.RemoteServices = std::make_shared<Routed>(mNginx->Url(""), Bundle("art").fileName, slow.Url("/slow?ms=20000&f="));
    auto package = Init(p);
    Update(package);
    auto stalled = package->LoadAssetAsync("UI/corner", Framework::TypeOf<Engine::Sprite>());
    auto other = package->LoadAssetAsync("Text/hello", Framework::TypeOf<Engine::TextAsset>());
    ASSERT_TRUE(Frames(other));
    EXPECT_EQ(other->LastError(), "");
    EXPECT_FALSE(stalled->IsDone());
    // The on-demand fetch writes a part file as the downloader does.
    EXPECT_TRUE(fs::exists(package->CacheFolder() / Bundle("base").fileName));
    other->Release();
    // Shutdown cancels the fetch rather than waiting for it.
    Packages::ContentPackages::Destroy();
    // The handle outlives the shutdown and must still complete, with an error, so that whoever
    // waits on it is not left hanging.
    ASSERT_TRUE(Frames(stalled));
    EXPECT_NE(stalled->LastError(), "");
    stalled->Release();
    Packages::ContentPackages::Initialize();
}

class Builtin final : public Packages::IBuildinQueryServices {
public:
    // The views are copied into strings because they need not outlive the call. An entry holds
    // package, file name and the CRC-32 in decimal, separated by blanks.
    bool Query(std::string_view packageName, std::string_view fileName, std::string_view fileCRC) override {
        asked.push_back(std::string(packageName) + " " + std::string(fileName) + " " + std::string(fileCRC));
        return answer;
    }
    bool answer = false;
    std::vector<std::string> asked;
};

TEST_F(PackageRemoteIntegration, TheBuiltinQueryServiceDecidesWhatIsBuiltIn) {
    auto query = std::make_shared<Builtin>();
    Packages::HostPlayModeParameters p = NginxHost();
    p.BuildinQueryServices = query;
    auto package = Init(p);
    Update(package);
    // Built in by the manifest, yet not by the application's list.
    EXPECT_EQ(package->CreateResourceDownloader(nullptr, 10, 3, 60)->TotalDownloadCount(), 5);
    const std::string scenes = "Fixture " + Bundle("scenes").fileName + " " + std::to_string(Bundle("scenes").crc32);
    EXPECT_NE(std::find(query->asked.begin(), query->asked.end(), scenes), query->asked.end());
    // A yes only confirms what the manifest says: art, uses-art and movie are still to be
    // downloaded, although the service now claims them as well.
    query->answer = true;
    EXPECT_EQ(package->CreateResourceDownloader(nullptr, 10, 3, 60)->TotalDownloadCount(), 3);
}

TEST_F(PackageRemoteIntegration, ANewVersionOnceInRemovesTheFilesOnlyTheOldOneUsed) {
    auto package = Start();
    Update(package);
    auto downloader = package->CreateResourceDownloader(nullptr, 10, 3, 60);
    downloader->BeginDownload();
    ASSERT_TRUE(Frames(downloader));
    const fs::path cache = package->CacheFolder();
    // The old name is saved here because Bundle() answers for version 4.0.0 once mManifest is
    // replaced further down.
    const std::string oldMovie = Bundle("movie").fileName;
    const std::string kept = Bundle("art").fileName;
    mFolder.Write("cache-stray.part", "x");
    // A part that belongs to no bundle of either version; the cleanup has to take it along.
    fs::copy_file(mFolder / "cache-stray.part", cache / "Stray_1.bundle.part");

    // Version 4.0.0 changes only the movie.
    mFolder.Write("source/Fixture/intro.mp4", std::string(4000, 'm'));
    auto d = nlohmann::json::parse(mDescription);
    d["version"] = "4.0.0";
    mDescription = d.dump();
    Build();
    // From here Bundle() looks at the new version. The assertion after it checks the premise of
    // the test: changed content gets a new file name, so old and new movie can lie side by side in
    // the cache.
    mManifest = Packages::ParseManifest(Testing::ReadText(mFolder / "out" / "host" / "Fixture_4.0.0.manifest"), "manifest");
    ASSERT_NE(Bundle("movie").fileName, oldMovie);
    // The document root still holds the 3.0.0 files, and without overwrite_existing the copy would
    // throw on the first name that exists.
    fs::copy(mFolder / "out" / "host", mNginx->DocumentRoot(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto update = package->UpdatePackageManifestAsync("4.0.0", true, 60, false);
    ASSERT_TRUE(Frames(update));
    ASSERT_EQ(update->LastError(), "");
    // Nothing goes before the new version is complete.
    EXPECT_TRUE(fs::exists(cache / oldMovie));
    auto next = package->CreateResourceDownloader(nullptr, 10, 3, 60);
    // Unchanged bundles keep their names, so their cached files serve the new version and only the
    // movie is missing.
    EXPECT_EQ(next->TotalDownloadCount(), 1);
    next->BeginDownload();
    ASSERT_TRUE(Frames(next));
    ASSERT_EQ(next->LastError(), "");
    // The cleanup need not be over when the download is, so frames run until the old movie has
    // gone.
    EXPECT_TRUE(Testing::WaitUntil([&] { return !fs::exists(cache / oldMovie); }, [] { Engine::RunFrame(); }));
    EXPECT_FALSE(fs::exists(cache / Packages::ManifestFileName("Fixture", "3.0.0")));
    EXPECT_FALSE(fs::exists(cache / Packages::HashFileName("Fixture", "3.0.0")));
    EXPECT_FALSE(fs::exists(cache / "Stray_1.bundle.part"));
    for (const std::string& name : {kept, Bundle("movie").fileName, Packages::ManifestFileName("Fixture", "4.0.0"),
                                    Packages::HashFileName("Fixture", "4.0.0"), Packages::VersionFileName("Fixture")}) {
        EXPECT_TRUE(fs::exists(cache / name)) << name;
    }
}

// The offset stored form, whose asynchronous opens can be held at a gate.
class GatedOffsetDecryption final : public Packages::IDecryptionServices {
public:
    bool SupportStreamingAssetsLoadInPlace() const override { return inPlace; }
    Packages::DecryptResult LoadAssetBundle(const Packages::DecryptFileInfo& info) override {
        // Records the path so that a test can tell whether the built-in file or the copy in the
        // cache was opened.
        opened.push_back(info.FileLoadPath);
        return {nullptr, Packages::kStoredFormOffset};
    }
    // The exchange takes the latch out of the gate, so one setting holds exactly one open and
    // later ones pass. The counter rises before the wait, which lets a test see that the worker is
    // inside. The latch belongs to the test and must stay alive until the wait has returned.
    Packages::DecryptResult LoadAssetBundleAsync(const Packages::DecryptFileInfo&) override {
        if (std::latch* held = gate.exchange(nullptr)) {
            ++entered;
            held->wait();
        }
        return {nullptr, Packages::kStoredFormOffset};
    }
    // Atomic, like the counter, because the test sets the one and reads the other while the worker
    // is in the call above.
    std::atomic<std::latch*> gate{nullptr};
    std::atomic<int> entered{0};
    bool inPlace = true;
    std::vector<std::string> opened;  // by synchronous loads
};

TEST_F(PackageRemoteIntegration, AnEncryptedBuiltinBundleIsCopiedOutUnlessItsServiceReadsItInPlace) {
    // SetUp has already built and served the plain form, so the package is built again and its
    // files replace those in the document root.
    Build("offset");
    fs::copy(mFolder / "out" / "host", mNginx->DocumentRoot(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "copied");
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        // Clears the cache so that a copy found below was made in this round.
        fs::remove_all(mFolder / "persistent");
        auto service = std::make_shared<GatedOffsetDecryption>();
        service->inPlace = inPlace;
        Packages::HostPlayModeParameters p = NginxHost();
        p.DecryptionServices = service;
        auto package = Init(p);
        // Neither Update nor a download comes first: the built-in manifest and bundle are enough
        // for this load.
        auto h = package->LoadAssetSync("Text/hello", Framework::TypeOf<Engine::TextAsset>());
        EXPECT_EQ(h->LastError(), "");
        h->Release();
        const fs::path copy = package->CacheFolder() / Bundle("base").fileName;
        ASSERT_EQ(service->opened.size(), 1u);
        EXPECT_EQ(fs::path(service->opened[0]), inPlace ? BuiltinFile("base") : copy);
        EXPECT_EQ(fs::exists(copy), !inPlace);
    }
}

TEST_F(PackageRemoteIntegration, ALoadFinishesOnTheManifestItStartedWith) {
    Build("offset");
    fs::copy(mFolder / "out" / "host", mNginx->DocumentRoot(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto service = std::make_shared<GatedOffsetDecryption>();
    Packages::HostPlayModeParameters p = NginxHost();
    p.DecryptionServices = service;
    auto package = Init(p);
    Update(package);
    auto downloader = package->CreateResourceDownloader(nullptr, 10, 3, 60);
    downloader->BeginDownload();
    ASSERT_TRUE(Frames(downloader));
    ASSERT_EQ(downloader->LastError(), "");

    // The worker is held in a first load while the manifest update's check
    // queues behind it; a second load then starts and is held in turn while
    // the update replaces the manifest.
    std::latch first(1), second(1);
    // Set before the load starts, or its open could pass without being held.
    service->gate = &first;
    auto held = package->LoadAssetAsync("Text/hello", Framework::TypeOf<Engine::TextAsset>());
    ASSERT_TRUE(Testing::WaitUntil([&] { return service->entered == 1; }, [] {}));
    const std::string before = AccessLog();
    // 3.0.0 is already the active version, yet the manifest has to be fetched again here. The last
    // argument is true for that; with false, the host mode test above sees such an update done at
    // once.
    auto update = package->UpdatePackageManifestAsync("3.0.0", true, 60, true);
    ASSERT_TRUE(Testing::WaitUntil([&] { return AccessLog().size() > before.size() + 1 &&
                                                AccessLog().find("Fixture_3.0.0.manifest", before.size()) != std::string::npos; },
                                   [] { Engine::RunFrame(); }));
    // The log line shows that the manifest was served, not that its check has reached the worker's
    // queue; the pause gives it time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto racing = package->LoadAssetAsync("UI/tex", Framework::TypeOf<Engine::Texture2D>());
    // Armed before the first latch is released. The other way round the worker could run through
    // the check and the second open without being held.
    service->gate = &second;
    first.count_down();
    ASSERT_TRUE(Testing::WaitUntil([&] { return service->entered == 2; }, [] {}));
    // The worker's order is held load, manifest check, racing load. Being inside the third means
    // that the check has run, so the update can finish while the racing load still waits.
    ASSERT_TRUE(Frames(update));
    EXPECT_EQ(update->LastError(), "");
    second.count_down();
    ASSERT_TRUE(Frames(racing));
    // The load began under the manifest that has just been replaced and must still deliver its
    // texture.
    EXPECT_EQ(racing->LastError(), "");
    EXPECT_NE(racing->AssetObject().As<Engine::Texture2D>(), nullptr);
    ASSERT_TRUE(Frames(held));
    EXPECT_EQ(held->LastError(), "");
    racing->Release();
    held->Release();
}

}  // namespace

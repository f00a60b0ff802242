/*
 * Sends error lines from the engine's console through the server log sink and checks the HTTP
 * request that reaches the peer. One Python server serves the whole suite, while each test
 * registers the net types and starts its own HTTP component before a sink is made. The peer's
 * record comes back as JSON from a second URL and is compared with the entries the log fixture
 * collected.
 */
#include "engine/log/ServerLogHelper.h"

#include "engine/log/LogSinkFixture.h"
#include "framework/http/IHttpManager.h"
#include "net/NetTypes.h"
#include "net/engine/HttpComponent.h"
#include "support/http/HttpPeerSuite.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace NetTest {
namespace {

// The server sink through the real HTTP manager and its default transport,
// against the loopback Python peer, which keeps what it received.
class ServerLogUploadIntegrationThreads : public EngineHostTest::LogSinkFixture {
protected:
    static void SetUpTestSuite() { server = std::make_unique<Testing::PythonHttpServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        LogSinkFixture::SetUp();
        Framework::Net::RegisterNetTypes();
        Engine::SceneObject::Create("Http").AddComponent<EngineFramework::HttpComponent>().OnInit();
    }

    // A failed fetch gives an empty array, so a caller sees a size of 0 and its size check fails.
    static nlohmann::json Received() {
        Http::HttpRequest request;
        request.url = server->Url("/echoed");
        const Http::HttpOutcome outcome = Testing::Fetch(std::move(request));
        return outcome ? Testing::Json(*outcome) : nlohmann::json::array();
    }

    static inline std::unique_ptr<Testing::PythonHttpServer> server;
};

TEST_F(ServerLogUploadIntegrationThreads, TheServerReceivesTheBatchAsOnePostWithTheEntriesAsItsBody) {
    auto sink = EngineFramework::ServerLogHelper::Create();
    sink->SetServerUrl(server->Url("/log"));
    // The server is shared by the suite and may already hold requests, so the test counts from
    // here.
    const std::size_t before = Received().size();
    for (int i = 0; i < 5; ++i) Engine::Console::LogError("upload " + std::to_string(i));

    auto* http = Framework::FrameworkManager::GetManager<Framework::Http::IHttpManager>();
    ASSERT_NE(http, nullptr);
    // Each poll runs a frame; the upload counts as finished once the manager holds no request.
    ASSERT_TRUE(Testing::WaitUntil([&] { return http->TotalRequests().Count() == 0; }, [&] { Frames(1); }));

    const nlohmann::json received = Received();
    ASSERT_EQ(received.size(), before + 1);
    const nlohmann::json& post = received.back();
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["path"], "/log");
    EXPECT_EQ(post["body"], Testing::Hex(EngineHostTest::Joined(ErrorEntries())));
    // None of ours: the transport's own headers only.
    EXPECT_EQ(post["headers"].value("content-length", ""), std::to_string(EngineHostTest::Joined(ErrorEntries()).size()));
    // An unlisted header fails with its name and value; a listed one may be missing.
    for (const auto& [name, value] : post["headers"].items()) {
        EXPECT_TRUE(name == "host" || name == "accept" || name == "content-length" || name == "content-type" ||
                    name == "accept-encoding" || name == "user-agent" || name == "expect")
            << name << ": " << value;
    }
    EXPECT_EQ(sink->CachedCount(), 0u);
    sink->Destroy();
}

}  // namespace
}  // namespace NetTest

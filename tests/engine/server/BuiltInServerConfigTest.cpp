/*
 * Checks how the built-in server addresses become the current ServerConfig at start-up. The
 * fixture installs a known set of addresses and replaces the random source with a member the tests
 * can change; a test then calls ResetServerConfigToBuiltIn and reads the result through
 * ServerConfig::Config(). The random draw decides between two SDK addresses, and a text stored in
 * the device preferences switches to the old server set. Installed addresses, random source and
 * current config are shared static state, so the order of set-up and clean-up matters.
 */
#include "engine/server/BuiltInServerConfig.h"

#include "engine/server/ServerConfig.h"
#include "engine/EngineHostFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineHostTest {
namespace {

using Corvel::Flows::ServerConfig;
using EngineFramework::BuiltInServerConfig;

EngineFramework::BuiltInServers Servers() {
    EngineFramework::BuiltInServers servers;
    servers.ManifestUrl = "https://127.0.0.1:8443/manifest";
    servers.SDKUrl = "https://127.0.0.1:8444/sdk-a";
    servers.AlternativeSDKUrl = "https://127.0.0.1:8444/sdk-b";
    servers.WebUrl = "https://127.0.0.1:8445/web";
    servers.OldServerClient = {"https://127.0.0.2/manifest", "https://127.0.0.2/sdk", "https://127.0.0.2/web"};
    return servers;
}

class BuiltInServerConfigTest : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        BuiltInServerConfig::Install(Servers());
        // The lambda reads the member when a draw is made, so a test can change randomValue after
        // SetUp and the next reset uses it.
        BuiltInServerConfig::SetRandomValue([this] { return randomValue; });
    }
    void TearDown() override {
        // The installed lambda holds a pointer to this fixture, so it must be removed before the
        // fixture object is destroyed.
        BuiltInServerConfig::SetRandomValue({});
        // Drops the current record so that the next test does not start with these addresses.
        ServerConfig::SetConfig(nullptr);
        EngineHostFixture::TearDown();
    }

    // Zero selects the first SDK address, which is why tests that do not touch the draw expect
    // sdk-a.
    float randomValue = 0.0f;
};

TEST_F(BuiltInServerConfigTest, StartUpGivesOneAddressPerListAndEveryIndexAtZero) {
    BuiltInServerConfig::ResetServerConfigToBuiltIn();

    const auto config = ServerConfig::Config();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ManifestUrl, std::vector<std::string>{"https://127.0.0.1:8443/manifest"});
    EXPECT_EQ(config->SDKUrl, std::vector<std::string>{"https://127.0.0.1:8444/sdk-a"});
    EXPECT_EQ(config->WebUrl, std::vector<std::string>{"https://127.0.0.1:8445/web"});
    // The built-in set has no CDN address, so this list starts empty.
    EXPECT_TRUE(config->CdnUrl.empty());
    EXPECT_EQ(config->ResVersion, "3.2.1");
    EXPECT_EQ(config->AppVersion, std::nullopt);
    EXPECT_EQ(config->ManifestIndex() + config->SDKIndex() + config->WebIndex() + config->CdnIndex(), 0);
}

TEST_F(BuiltInServerConfigTest, EachStartUpReplacesWhatTheFlowsWrote) {
    BuiltInServerConfig::ResetServerConfigToBuiltIn();
    // Holding the old record by shared pointer keeps it alive, which makes the later comparison of
    // the two pointers meaningful.
    const auto previous = ServerConfig::Config();
    previous->ManifestUrl = {"https://127.0.0.1/redirected", "https://127.0.0.1/other"};
    previous->CdnUrl = {"https://127.0.0.1/cdn"};
    // With two addresses in the list the index moves from 0 to 1, so an index carried over into
    // the new record would be noticed.
    previous->NextManifestIndex();

    BuiltInServerConfig::ResetServerConfigToBuiltIn();

    const auto config = ServerConfig::Config();
    EXPECT_NE(config, previous);
    EXPECT_EQ(config->ManifestUrl, std::vector<std::string>{"https://127.0.0.1:8443/manifest"});
    EXPECT_TRUE(config->CdnUrl.empty());
    EXPECT_EQ(config->ManifestIndex(), 0);
}

TEST_F(BuiltInServerConfigTest, TheRandomDrawPicksTheSdkAddressAtHalf) {
    struct Case {
        float draw;
        const char* url;
    };
    // The limit belongs to the upper half: 0.4999 still gives the first address and 0.5 already
    // gives the second. Both ends of the range, 0 and 1, are covered as well.
    const Case cases[] = {
        {0.0f, "https://127.0.0.1:8444/sdk-a"},
        {0.4999f, "https://127.0.0.1:8444/sdk-a"},
        {0.5f, "https://127.0.0.1:8444/sdk-b"},
        {1.0f, "https://127.0.0.1:8444/sdk-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        randomValue = c.draw;
        BuiltInServerConfig::ResetServerConfigToBuiltIn();
        EXPECT_EQ(ServerConfig::Config()->SDKUrl, std::vector<std::string>{c.url});
    }
}

TEST_F(BuiltInServerConfigTest, TheOldServerClientFlagSelectsTheSecondSetWhenItHoldsAText) {
    struct Case {
        const char* name;
        std::optional<std::string> flag;
        bool oldSet;
    };
    // White space alone does not count as a text, and that includes the ideographic space, written
    // here as its three UTF-8 bytes between a tab and a line feed. Spaces around a visible
    // character do no harm.
    const Case cases[] = {
        {"no flag", std::nullopt, false},
        {"empty", "", false},
        {"a space", " ", false},
        {"white space of other kinds", "\t\xE3\x80\x80\n", false},
        {"a text", "x", true},
        {"a text with spaces", " 1 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flag of the previous row; otherwise the row without a flag could see a stored
        // value.
        Engine::DevicePreferences::DeleteAll();
        // An absent flag leaves the key unwritten, which is a different state from storing an
        // empty text.
        if (c.flag) Engine::DevicePreferences::SetString(BuiltInServerConfig::OldServerClientFlagKey, *c.flag);
        BuiltInServerConfig::ResetServerConfigToBuiltIn();
        const auto config = ServerConfig::Config();
        const std::string host = c.oldSet ? "https://127.0.0.2" : "https://127.0.0.1";
        EXPECT_EQ(config->ManifestUrl.size(), 1u);
        EXPECT_TRUE(config->ManifestUrl[0].starts_with(host));
        EXPECT_EQ(config->SDKUrl, std::vector<std::string>{c.oldSet ? "https://127.0.0.2/sdk"
                                                                    : "https://127.0.0.1:8444/sdk-a"});
        EXPECT_TRUE(config->WebUrl[0].starts_with(host));
    }
    // The last row left a text under this key, so it is removed before the integer is written.
    Engine::DevicePreferences::DeleteAll();
    Engine::DevicePreferences::SetInt(BuiltInServerConfig::OldServerClientFlagKey, 1);
    BuiltInServerConfig::ResetServerConfigToBuiltIn();
    EXPECT_EQ(ServerConfig::Config()->SDKUrl, std::vector<std::string>{"https://127.0.0.1:8444/sdk-a"})
        << "a flag that is no text is no flag";
}

TEST_F(BuiltInServerConfigTest, KeptTextsAreTheAddressesThemselves) {
    // The text comes back unchanged, including its port and query, and an empty text stays empty.
    EXPECT_EQ(BuiltInServerConfig::GetRuntimeStr("https://127.0.0.1:8443/manifest?a=1"),
              "https://127.0.0.1:8443/manifest?a=1");
    EXPECT_EQ(BuiltInServerConfig::GetRuntimeStr(""), "");
}

}  // namespace
}  // namespace EngineHostTest

/*
 * Checks the record that holds the server address lists, an index into each list, and optional
 * version texts. The tests follow an index from its start at 0 through stepping, wrapping and
 * resetting, then use it to read the current address in two ways: a form that returns false and a
 * form that throws. The last test covers the static current record, which is swapped as a shared
 * pointer and not edited in place. That static outlives a test, so it is cleared at the end.
 */
#include "engine/server/ServerConfig.h"

#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace Corvel::Flows {
namespace {

using Framework::Testing::MessageOf;

TEST(ServerConfigTest, ANewRecordHasEmptyListsNoVersionsAndIndicesAtZero) {
    const ServerConfig config;
    EXPECT_TRUE(config.ManifestUrl.empty() && config.SDKUrl.empty() && config.WebUrl.empty() && config.CdnUrl.empty());
    // An unset version is nullopt, which callers can tell apart from a version that is an empty
    // text.
    EXPECT_EQ(config.AppVersion, std::nullopt);
    EXPECT_EQ(config.ResVersion, std::nullopt);
    EXPECT_EQ(config.AndroidPath, std::nullopt);
    EXPECT_EQ(config.ManifestIndex(), 0);
    EXPECT_EQ(config.SDKIndex(), 0);
    EXPECT_EQ(config.WebIndex(), 0);
    EXPECT_EQ(config.CdnIndex(), 0);
}

TEST(ServerConfigTest, NextWrapsPastTheEndOfItsList) {
    ServerConfig config;
    config.ManifestUrl = {"https://127.0.0.1/a", "https://127.0.0.1/b", "https://127.0.0.1/c"};
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The index is noted before each step, so three addresses give 0, 1, 2 and then 0 again.
        seen.push_back(config.ManifestIndex());
        config.NextManifestIndex();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));

    // With a single address the step from 0 reaches the end of the list at once and returns to 0.
    config.SDKUrl = {"https://127.0.0.1/sdk"};
    config.NextSDKIndex();
    EXPECT_EQ(config.SDKIndex(), 0);

    // An empty list only counts up, and the count wraps as 32-bit arithmetic does.
    config.NextWebIndex();
    config.NextWebIndex();
    EXPECT_EQ(config.WebIndex(), 2);
    // Signed overflow is undefined in C++, so a plain signed increment could not be relied on for
    // this result.
    config.SetWebIndex(INT_MAX);
    config.NextWebIndex();
    EXPECT_EQ(config.WebIndex(), INT_MIN);

    // Before the resets the manifest index is 1 after four steps over three addresses, and the web
    // index is INT_MIN, so the zeros below are really the work of the resets.
    config.ResetManifestIndex();
    config.ResetSDKIndex();
    config.ResetWebIndex();
    config.SetCdnIndex(3);
    config.ResetCdnIndex();
    EXPECT_EQ(config.ManifestIndex() + config.SDKIndex() + config.WebIndex() + config.CdnIndex(), 0);
}

TEST(ServerConfigTest, CurrentAddressesAreReadOnlyInsideTheirLists) {
    using Getter = std::function<bool(const ServerConfig&, std::optional<std::string>&)>;
    using Reader = std::function<std::string(const ServerConfig&)>;
    using Setter = std::function<void(ServerConfig&, int)>;
    // Describes one address list by its member pointer, setter and two readers, so that the same
    // cases run against the three lists. The readers are wrapped in lambdas because the getters
    // are overloaded and their bare names would be ambiguous.
    struct List {
        const char* name;
        std::vector<std::string> ServerConfig::*urls;
        Setter setIndex;
        Getter tryGet;
        Reader get;
    };
    const List lists[] = {
        {"ManifestUrl", &ServerConfig::ManifestUrl, &ServerConfig::SetManifestIndex,
         [](const ServerConfig& c, std::optional<std::string>& url) { return c.GetCurrentManifestUrl(url); },
         [](const ServerConfig& c) { return c.GetCurrentManifestUrl(); }},
        {"SDKUrl", &ServerConfig::SDKUrl, &ServerConfig::SetSDKIndex,
         [](const ServerConfig& c, std::optional<std::string>& url) { return c.GetCurrentSDKUrl(url); },
         [](const ServerConfig& c) { return c.GetCurrentSDKUrl(); }},
        {"WebUrl", &ServerConfig::WebUrl, &ServerConfig::SetWebIndex,
         [](const ServerConfig& c, std::optional<std::string>& url) { return c.GetCurrentWebUrl(url); },
         [](const ServerConfig& c) { return c.GetCurrentWebUrl(); }},
    };
    struct Case {
        std::vector<std::string> urls;
        int index;
        // Empty when the index lies outside the list.
        std::optional<std::string> url;
    };
    // The valid indices run from 0 to size - 1. The failing rows cover an index far beyond the
    // end, exactly one past it, a negative one, and index 0 of an empty list.
    const Case cases[] = {
        {{"https://127.0.0.1/one"}, 0, "https://127.0.0.1/one"},
        {{"https://127.0.0.1/one", "https://127.0.0.1/two"}, 1, "https://127.0.0.1/two"},
        {{"https://127.0.0.1/one"}, 5, std::nullopt},
        {{"https://127.0.0.1/one"}, 1, std::nullopt},
        {{"https://127.0.0.1/one"}, -1, std::nullopt},
        {{}, 0, std::nullopt},
    };
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.name) + " index " + std::to_string(c.index) + " of " +
                         std::to_string(c.urls.size()));
            ServerConfig config;
            // The member access binds tighter than the .* operator, so list.urls is read first and
            // then applied to config.
            config.*list.urls = c.urls;
            // The setter keeps an index outside the list as it is; the check happens on reading,
            // and the error text below reports that same index.
            list.setIndex(config, c.index);
            // Starting with a text shows that a failed read clears the output instead of leaving
            // the old value in it.
            std::optional<std::string> url = "left over";
            EXPECT_EQ(list.tryGet(config, url), c.url.has_value());
            EXPECT_EQ(url, c.url);
            if (c.url) {
                EXPECT_EQ(list.get(config), *c.url);
            } else {
                // For example, index 5 of a one-address list reads "SDKUrl has no address at index
                // 5; it holds 1."
                EXPECT_EQ(MessageOf([&] { list.get(config); }),
                          std::string(list.name) + " has no address at index " + std::to_string(c.index) +
                              "; it holds " + std::to_string(c.urls.size()) + ".");
            }
        }
    }
}

TEST(ServerConfigTest, TheCurrentRecordIsReplacedAsAWhole) {
    auto first = std::make_shared<ServerConfig>();
    first->ManifestUrl = {"https://127.0.0.1/first"};
    ServerConfig::SetConfig(first);
    EXPECT_EQ(ServerConfig::Config(), first);

    // Code that fetched the earlier record keeps working on it, while later calls to Config() see
    // the new one.
    ServerConfig::SetConfig(std::make_shared<ServerConfig>());
    EXPECT_TRUE(ServerConfig::Config()->ManifestUrl.empty());
    EXPECT_EQ(first->ManifestUrl.size(), 1u) << "a holder of the old record keeps it";
    // Leaves no current record behind for tests that run later in the same process.
    ServerConfig::SetConfig(nullptr);
}

}  // namespace
}  // namespace Corvel::Flows

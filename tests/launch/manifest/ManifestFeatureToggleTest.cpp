// The feature-switch table and the two manifest forms, read through the
// installed JSON helper.
#include "launch/LaunchFixture.h"

#include "launch/flow/RequestManifestFlow.h"
#include "launch/manifest/ManifestFeatureToggle.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

using Corvel::RequestManifestFlow;
using GameLogic::InApp::ManifestFeature::ManifestFeatureToggle;

// Tables are loaded through the same ParseAnswer that reads a server's answer, then queried on the
// process-wide instance. Load replaces the table, so a test may call it several times.
class ManifestFeatureToggleTest : public LaunchTesting::LaunchFixture {
protected:
    // The table and the random source are both shared by the whole process. Clearing them keeps a
    // fixed draw or a loaded switch out of the next test.
    void TearDown() override {
        Toggle().ResetToggleStatus();
        ManifestFeatureToggle::SetRandomValue(nullptr);
        LaunchFixture::TearDown();
    }
    static ManifestFeatureToggle& Toggle() { return ManifestFeatureToggle::Instance(); }

    // The table from an answer's featureToggles object.
    static void Load(const std::string& toggles) {
        const auto info = RequestManifestFlow::ParseAnswer(R"({"success":true,"data":{"featureToggles":)" + toggles + "}}");
        // A failed ASSERT leaves only Load, not the calling test, which then goes on with the
        // table it had before.
        ASSERT_TRUE(info.data);
        // The pointer is good only during this call, as info is a local.
        Toggle().ReParseWithManifest(&*info.data);
    }
};

// Case and surrounding blanks don't matter, so "ON" and " 7 " are true. A number must be a whole
// one above zero: "+4" passes, "1.5" and "-3" don't. 99999999999 is beyond a 32-bit int and counts
// as false.
TEST_F(ManifestFeatureToggleTest, IsValueTrueAcceptsWordsAndPositiveIntegers) {
    const struct {
        std::optional<std::string> text;
        bool expected;
    } cases[] = {
        {std::nullopt, false}, {"", false},     {"  ", false},   {"on", true},    {"ON", true},   {"True", true},
        {"ok", true},          {"yes", false},  {"2", true},     {" 7 ", true},   {"0", false},   {"-3", false},
        {"+4", true},          {"1.5", false},  {"99999999999", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ManifestFeatureToggle::IsValueTrue(c.text), c.expected) << c.text.value_or("(none)");
}

// 1.5 is cut to 1, while "abc", NaN and -Infinity all give 0. Blanks, a plus sign and an exponent
// are readable: " +2.5e-1 " is 0.25, which a float holds exactly, so comparing for equality works.
TEST_F(ManifestFeatureToggleTest, RatesAreClampedAndUnreadableRatesAreZero) {
    Load(R"({"high":{"enabled":true,"parameters":{"sample_rate":"1.5"}},
             "text":{"enabled":true,"parameters":{"sample_rate":"abc"}},
             "nan":{"enabled":true,"parameters":{"sample_rate":"NaN"}},
             "inf":{"enabled":true,"parameters":{"sample_rate":"-Infinity"}},
             "spaced":{"enabled":true,"parameters":{"sample_rate":" +2.5e-1 "}},
             "none":{"enabled":false}})");
    // Found and rate are separate answers: "none" has no parameters yet is found with rate 0,
    // while "absent" is not found and also gives 0.
    const struct {
        const char* key;
        bool found;
        float rate;
    } cases[] = {{"high", true, 1.0f}, {"text", true, 0.0f},    {"nan", true, 0.0f},   {"inf", true, 0.0f},
                 {"spaced", true, 0.25f}, {"none", true, 0.0f}, {"absent", false, 0.0f}};
    for (const auto& c : cases) {
        // Starting at -1, which no case expects, shows that the call writes the rate even when the
        // key is missing.
        float rate = -1;
        EXPECT_EQ(Toggle().TryGetFeatureRate(c.key, rate), c.found) << c.key;
        EXPECT_EQ(rate, c.rate) << c.key;
    }
}

TEST_F(ManifestFeatureToggleTest, LookupsOfKeysAndParameters) {
    Load(R"({"A":{"enabled":true,"parameters":{"p":"v"}},"B":{"enabled":false},"a":{"enabled":true}})");
    std::shared_ptr<const ManifestFeatureToggle::Switch> value;
    // A null or absent key yields the shared DefaultOff object, whereas a proper key that isn't in
    // the table yields a null pointer. Callers have to look at the result before they use the
    // value.
    EXPECT_FALSE(Toggle().TryGetFeatureToggle(std::string_view(), value));
    EXPECT_EQ(value, Corvel::ManifestFeatureSwitch::DefaultOff());
    EXPECT_FALSE(Toggle().TryGetFeatureToggle(std::nullopt, value));
    EXPECT_EQ(value, Corvel::ManifestFeatureSwitch::DefaultOff());
    EXPECT_FALSE(Toggle().TryGetFeatureToggle("Z", value));
    EXPECT_EQ(value, nullptr);
    // This one is an ASSERT because the next check dereferences the pointer.
    ASSERT_TRUE(Toggle().TryGetFeatureToggle("A", value));
    EXPECT_TRUE(value->enabled);

    EXPECT_TRUE(Toggle().IsFeatureEnabled("A"));
    EXPECT_TRUE(Toggle().IsFeatureEnabled("a"));
    EXPECT_FALSE(Toggle().IsFeatureEnabled("B"));
    EXPECT_FALSE(Toggle().IsFeatureEnabled("b"));

    std::optional<std::string> parameter;
    EXPECT_TRUE(Toggle().TryGetFeatureParameter("A", "p", parameter));
    EXPECT_EQ(parameter, "v");
    // The failed lookup also empties the output, which still held "v" from the call before.
    EXPECT_FALSE(Toggle().TryGetFeatureParameter("A", "q", parameter));
    EXPECT_FALSE(parameter);
    EXPECT_FALSE(Toggle().TryGetFeatureParameter("B", "p", parameter));
    // A null manifest empties the table.
    Toggle().ReParseWithManifest(nullptr);
    EXPECT_FALSE(Toggle().IsFeatureEnabled("A"));
}

// The switch has to be on, have a readable rate and win the draw; a missing rate counts as zero.
// With rate 0.3 a draw of 0.3 wins and 0.31 loses. Rate 0 loses even against a draw of 0.0.
TEST_F(ManifestFeatureToggleTest, NetworkDiagnosticsFollowTheSampleRate) {
    const struct {
        const char* toggles;
        double draw;
        bool expected;
    } cases[] = {
        {R"({})", 0.0, false},
        {R"({"NetunLogSwitch":{"enabled":false,"parameters":{"sample_rate":"1"}}})", 0.0, false},
        {R"({"NetunLogSwitch":{"enabled":true}})", 0.0, false},
        {R"({"NetunLogSwitch":{"enabled":true,"parameters":{"sample_rate":"x"}}})", 0.0, false},
        {R"({"NetunLogSwitch":{"enabled":true,"parameters":{"sample_rate":"1"}}})", 0.99, true},
        {R"({"NetunLogSwitch":{"enabled":true,"parameters":{"sample_rate":"0"}}})", 0.0, false},
        {R"({"NetunLogSwitch":{"enabled":true,"parameters":{"sample_rate":"0.3"}}})", 0.3, true},
        {R"({"NetunLogSwitch":{"enabled":true,"parameters":{"sample_rate":"0.3"}}})", 0.31, false},
    };
    for (const auto& c : cases) {
        Load(c.toggles);
        // The draw is copied into the function, so it stays valid for as long as the function is
        // installed.
        ManifestFeatureToggle::SetRandomValue([draw = c.draw] { return draw; });
        EXPECT_EQ(ManifestFeatureToggle::EnableNetworkDiagnostics(), c.expected) << c.toggles << " " << c.draw;
    }
}

TEST_F(ManifestFeatureToggleTest, TheOldFormIsReadOnlyWhereTheNewOneFails) {
    const auto old = RequestManifestFlow::ParseAnswer(
        R"({"success":true,"data":{"bundleR":"r1","featureToggles":{"A":"ON","B":"2","C":"0","D":"yes"}}})");
    ASSERT_TRUE(old.data);
    EXPECT_EQ(old.data->bundleR, "r1");
    Toggle().ReParseWithManifest(&*old.data);
    EXPECT_TRUE(Toggle().IsFeatureEnabled("A"));
    EXPECT_TRUE(Toggle().IsFeatureEnabled("B"));
    EXPECT_FALSE(Toggle().IsFeatureEnabled("C"));
    EXPECT_FALSE(Toggle().IsFeatureEnabled("D"));

    // Each of these throws: text that isn't a JSON object, or a member of the wrong type. The 5
    // for "A" fits neither form, being no object and no string.
    for (const char* bad : {"", "[]", "garbage", R"({"success":"yes"})", R"({"success":true,"data":{"bundleR":5}})",
                            R"({"success":true,"data":{"featureToggles":{"A":5}}})"}) {
        EXPECT_ANY_THROW(RequestManifestFlow::ParseAnswer(bad)) << bad;
    }
    // A refusal without data is a proper answer: it is returned with data empty and doesn't throw.
    const auto none = RequestManifestFlow::ParseAnswer(R"({"success":false})");
    EXPECT_FALSE(none.success);
    EXPECT_FALSE(none.data);
}

TEST_F(ManifestFeatureToggleTest, ServerUrlsAndPathSegments) {
    // https is accepted for any host and in any case. Plain http passes only for loopback:
    // localhost, [::1] and the whole 127 range, with or without a port.
    for (const char* url : {"https://m.example/api", "HTTPS://m.example", "http://127.0.0.1:8080/m", "http://127.9.9.9/m",
                            "http://localhost/m", "http://[::1]:81/m"}) {
        EXPECT_TRUE(RequestManifestFlow::IsAllowedServerUrl(url)) << url;
    }
    for (const char* url : {"http://192.0.2.1/m", "http://127.0.0.1.example/m", "http://user@127.0.0.1/m", "ftp://x",
                            "https://", "srv-a/api/linden2/v1/manifest", "http://128.0.0.1/", "http://[::2]/"}) {
        EXPECT_FALSE(RequestManifestFlow::IsAllowedServerUrl(url)) << url;
    }
    // Segments become parts of a path, so dots inside a name are fine, but "." and ".." would move
    // to another folder. The percent sign is refused because "a%2f" decodes to a slash.
    for (const char* segment : {"android", "1.0.7", "google_play-2"}) EXPECT_TRUE(RequestManifestFlow::IsSafeSegment(segment));
    for (const char* segment : {"", ".", "..", "a/b", "a b", "a%2f"}) EXPECT_FALSE(RequestManifestFlow::IsSafeSegment(segment));
}

}  // namespace

/*
 * Checks that both JSON helpers write registered types as text, read them back as equal values and
 * let errors through. Each test is compiled once per helper, and the fixture registers the engine
 * framework types before it runs, which the conversions rely on.
 */
#include "engine/json/JsonHelpers.h"

#include "engine/EngineFrameworkTypes.h"
#include "framework/utility/JsonParamsPair.h"

#include "support/Throws.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Framework::Utility::JsonParamsPair;

template <class H>
class JsonHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { EngineFramework::RegisterEngineFrameworkTypes(); }
    H helper;
};

using Helpers = ::testing::Types<EngineFramework::DefaultJsonHelper, EngineFramework::ObjectJsonHelper>;
TYPED_TEST_SUITE(JsonHelpersTest, Helpers);

TYPED_TEST(JsonHelpersTest, RoundTripsARecordCompactly) {
    const JsonParamsPair pair("flow_name", "InitFlow");
    const std::string text = this->helper.ToJson(pair);
    EXPECT_EQ(text, R"({"Key":"flow_name","Value":"InitFlow"})");
    EXPECT_EQ(this->helper.template ToObject<JsonParamsPair>(text), pair);
    // The overload that takes the type at run time answers a std::any; the cast throws unless it
    // holds exactly a JsonParamsPair.
    EXPECT_EQ(std::any_cast<JsonParamsPair>(this->helper.ToObject(&Framework::TypeOf<JsonParamsPair>(), text)), pair);
}

TYPED_TEST(JsonHelpersTest, RoundTripsTheListOfPairs) {
    const std::vector<JsonParamsPair> pairs{{"flow_name", "SDKFlow"}, {"flow_duration_ms", "1500"}};
    const std::string text = this->helper.ToJson(pairs);
    EXPECT_EQ(this->helper.template ToObject<std::vector<JsonParamsPair>>(text), pairs);
}

TYPED_TEST(JsonHelpersTest, ErrorsPassThrough) {
    EXPECT_THROW(this->helper.template ToObject<JsonParamsPair>("{not json"), nlohmann::json::parse_error);
    // Local to this test, so no registration can know it.
    struct Unregistered {};
    EXPECT_THROW(this->helper.ToJson(Unregistered{}), Framework::ArgumentException);
}

}  // namespace

/*
 * Checks the Json front end, which hands each conversion to one installed helper and turns the
 * helper's failures into framework errors. Calls() lists the three entry points, so that a rule
 * can be checked on all of them. FailingHelper supplies chosen failures, and TestJsonHelper does
 * real conversions. The helper is shared by the process and removed after each test, since the
 * first checks need it to be absent.
 */
#include "framework/utility/Json.h"

#include "framework/FrameworkTypes.h"
#include "framework/base/Exceptions.h"
#include "framework/utility/JsonParamsPair.h"
#include "framework/utility/Text.h"
#include "support/TestJsonHelper.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::Utility {
namespace {

// A helper that fails every call with the exception its test chooses.
class FailingHelper : public Json::IJsonHelper {
public:
    // The function need not throw. One that only sets a flag shows whether the helper was reached
    // at all, and the call then returns an empty value.
    explicit FailingHelper(std::function<void()> fail) : mFail(std::move(fail)) {}
    std::any ToObjectOf(const Type&, std::string_view) override { return Fail(); }
    std::string ToJson(const std::any&) override {
        mFail();
        return {};
    }
    std::any ToObject(const Type*, std::string_view) override { return Fail(); }

private:
    std::any Fail() {
        mFail();
        return {};
    }
    std::function<void()> mFail;
};

class JsonTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFrameworkTypes(); }
    void TearDown() override { Json::SetJsonHelper(nullptr); }

    void Install(std::function<void()> fail) { Json::SetJsonHelper(std::make_shared<FailingHelper>(std::move(fail))); }
};

struct Call {
    const char* name;
    std::function<void()> run;
    // {0} takes the type name and message of the helper's exception.
    const char* wrapFormat;
};

std::vector<Call> Calls() {
    return {
        {"ToJson", [] { Json::ToJson(std::string("x")); }, "Can not convert to JSON with exception '{0}'."},
        {"ToObject<T>", [] { Json::ToObject<JsonParamsPair>("{}"); }, "Can not convert to object with exception '{0}'."},
        {"ToObject(Type)", [] { Json::ToObject(&TypeOf<JsonParamsPair>(), "{}"); },
         "Can not convert to object with exception '{0}'."},
    };
}

TEST_F(JsonTest, EveryCallNeedsAnInstalledHelper) {
    // Without this precondition, a helper left over from elsewhere would make the messages below
    // meaningless.
    ASSERT_EQ(Json::JsonHelper(), nullptr);
    for (const auto& call : Calls()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(MessageOf(call.run), "JSON helper is invalid.");
    }
}

TEST_F(JsonTest, NullTypeIsRejectedOnlyOnceAHelperIsThere) {
    EXPECT_THROW(
        {
            try {
                // The message is checked inside and the exception thrown again, because
                // EXPECT_THROW looks only at the type. With both faults present, the missing
                // helper is reported before the null type.
                Json::ToObject(nullptr, "{}");
            } catch (const FrameworkException& e) {
                EXPECT_STREQ(e.what(), "JSON helper is invalid.");
                throw;
            }
        },
        FrameworkException);

    bool called = false;
    // With a helper installed, the null type is refused before the helper is called, so the flag
    // stays false.
    Install([&] { called = true; });
    EXPECT_EQ(MessageOf([&] { Json::ToObject(nullptr, "{}"); }), "Object type is invalid.");
    EXPECT_FALSE(called);
}

TEST_F(JsonTest, HelperErrorsAreWrappedWithTheOriginalNested) {
    Install([] { throw FormatException("Input string was not in a correct format."); });
    for (const auto& call : Calls()) {
        SCOPED_TRACE(call.name);
        try {
            call.run();
            ADD_FAILURE() << "no exception";
        } catch (const FrameworkException& e) {
            // For ToJson this gives "Can not convert to JSON with exception
            // 'System.FormatException: Input string was not in a correct format.'."
            EXPECT_EQ(e.what(), Text::Format(call.wrapFormat,
                                             "System.FormatException: Input string was not in a correct format."));
            try {
                // Throws only when e carries a nested exception, so reaching the next line means
                // that the original was lost. The handler below also requires that it kept its own
                // type.
                std::rethrow_if_nested(e);
                ADD_FAILURE() << "no inner exception";
            } catch (const FormatException& inner) {
                EXPECT_STREQ(inner.what(), "Input string was not in a correct format.");
            }
        }
    }
}

TEST_F(JsonTest, FrameworkExceptionsOfTheHelperPassUnchanged) {
    // An exception that is already a FrameworkException must not be wrapped a second time, so its
    // message arrives without the format text.
    Install([] { throw FrameworkException("helper's own"); });
    for (const auto& call : Calls()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(MessageOf(call.run), "helper's own");
    }
}

TEST_F(JsonTest, SetJsonHelperReplacesTheEarlierOne) {
    // Both helpers stay alive in locals, so their addresses differ and the comparison below can
    // tell them apart.
    auto first = std::make_shared<Testing::TestJsonHelper>();
    auto second = std::make_shared<Testing::TestJsonHelper>();
    Json::SetJsonHelper(first);
    Json::SetJsonHelper(second);
    EXPECT_EQ(Json::JsonHelper(), second.get());
}

TEST_F(JsonTest, ParamsPairsCrossAsObjectsWithKeyAndValue) {
    Json::SetJsonHelper(std::make_shared<Testing::TestJsonHelper>());

    EXPECT_EQ(Json::ToJson(JsonParamsPair("flow_name", "InitFlow")), R"({"Key":"flow_name","Value":"InitFlow"})");

    const std::vector<JsonParamsPair> pairs{{"flow_name", "SDKFlow"}, {"flow_duration_ms", "1500"}};
    const std::string text = Json::ToJson(pairs);
    EXPECT_EQ(text, R"([{"Key":"flow_name","Value":"SDKFlow"},{"Key":"flow_duration_ms","Value":"1500"}])");
    EXPECT_EQ(Json::ToObject<std::vector<JsonParamsPair>>(text), pairs);
    // This overload learns the type only at run time and returns std::any, hence the cast. A key
    // missing from the text leaves an empty string.
    EXPECT_EQ(std::any_cast<JsonParamsPair>(Json::ToObject(&TypeOf<JsonParamsPair>(), R"({"Value":"v"})")),
              JsonParamsPair("", "v"));

    std::string key, value;
    JsonParamsPair("k", "v").Deconstruct(key, value);
    EXPECT_EQ(key, "k");
    EXPECT_EQ(value, "v");
}

TEST_F(JsonTest, UnreadableTextFailsAsAConversionError) {
    Json::SetJsonHelper(std::make_shared<Testing::TestJsonHelper>());
    try {
        Json::ToObject<JsonParamsPair>("{not json");
        ADD_FAILURE() << "no exception";
    } catch (const FrameworkException& e) {
        // Only the start is compared, since the rest is the text of the helper's own exception.
        EXPECT_TRUE(std::string(e.what()).starts_with("Can not convert to object with exception '")) << e.what();
    }
}

}  // namespace
}  // namespace Framework::Utility

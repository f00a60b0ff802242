/*
 * Checks the text form of messages against exact JSON strings. Messages of several types are built
 * first, then a table pairs them with the expected text and one loop runs ToText on them.
 */
#include "WireFixture.h"

#include <gtest/gtest.h>

namespace Lumenbay::Chat::Schema {
namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
using namespace Testing;

TEST(MessageTextTest, TextFormFollowsTheJsonMapping) {
    struct Row {
        const char* name;
        // Held through the base class so that one table can mix message types.
        std::shared_ptr<google::protobuf::Message> message;
        const char* text;
    };
    auto profile = std::make_shared<Pb::UserInfo>();
    profile->set_userid(42);
    profile->set_username("Ann");
    // Level has no presence, so its 0 is missing from the expected text, while the optional
    // vipLevel and position set below appear even at their defaults.
    profile->set_level(0);
    // A bytes field: the two characters {} come out as e30= in base64.
    profile->set_userextra("{}");
    profile->set_viplevel(0);
    profile->set_position("");

    auto result = std::make_shared<Pb::CommonResult>();
    result->set_success(true);
    result->set_opcode(Pb::LoginFail_ParamEmpty);

    auto undeclared = std::make_shared<Pb::CommonResult>();
    undeclared->set_opcode(static_cast<Pb::CommonOpCode>(12345));

    auto nested = std::make_shared<Pb::UserInfoRet>();
    // Asking for the mutable result is enough to make it present, hence "result":{} with nothing
    // set inside.
    nested->add_resultlist()->mutable_result();

    auto map = std::make_shared<Pb::DeleteHistoryPush>();
    (*map->mutable_usermap())[7] = -1;

    const Row rows[] = {
        {"empty", std::make_shared<Pb::NetMsg>(), "{}"},
        {"names as declared, 64-bit quoted, bytes base64, optionals at default written", profile,
         R"({"userId":"42","userName":"Ann","userExtra":"e30=","position":"","VipLevel":"0"})"},
        {"enumeration by name", result, R"({"success":true,"opCode":"LoginFail_ParamEmpty"})"},
        {"undeclared enumeration value by number", undeclared, R"({"opCode":12345})"},
        {"present empty message", nested, R"({"resultList":[{"result":{}}]})"},
        {"map with 64-bit keys", map, R"({"userMap":{"7":"-1"}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToText(*row.message), row.text);
    }
}

}  // namespace
}  // namespace Lumenbay::Chat::Schema

/*
 * Drives the component that makes the HTTP manager and gives it a transport, taken either from a
 * type name or from a component in the scene. The fixture registers its helper types by name, and
 * the first three tests add a component, set its fields if needed and then call OnInit, where the
 * choice is made. Which transport was installed is judged from outside, by the error that a
 * request ends with, so nothing here needs a server. The last test fills the same fields from
 * scene JSON and never calls OnInit itself.
 */
#include "net/engine/HttpComponent.h"

#include "engine/EngineHostFixture.h"
#include "framework/http/IHttpManager.h"
#include "net/NetTypes.h"
#include "net/engine/EngineWebRequestHelper.h"
#include "platform/engine/scene/Scenes.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace NetTest {
namespace {

using EngineFramework::HttpComponent;
using Framework::FrameworkManager;
using Framework::Http::HttpRequestParam;
using Framework::Http::IHttpManager;
using Framework::Testing::MessageOf;

// A scene transport that notes the URLs it is given and fails each
// request at once.
class RecordingSceneHelper final : public EngineFramework::HttpHelperBase {
public:
    void Request(std::string_view url, Framework::Http::IHttpHandle* handle, HttpRequestParam* requestParam,
                 Framework::Http::HttpCompleteCallback complete) override {
        urls.emplace_back(url);
        complete(handle, requestParam, {}, "recorded");
    }
    std::vector<std::string> urls;
};

// A registered type that is no HTTP helper, so its name can be found and still give no transport.
class NotATransport : public Framework::Object {};

class HttpComponentTest : public EngineHostTest::EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        Framework::Net::RegisterNetTypes();
        // SetUp runs before every test, but a static local is initialised once per process, so
        // each name is registered a single time.
        static const bool registered = [] {
            Framework::RegisterType<RecordingSceneHelper, EngineFramework::HttpHelperBase>("NetTest.RecordingSceneHelper");
            Framework::RegisterType<NotATransport>("NetTest.NotATransport");
            return true;
        }();
        (void)registered;
    }

    // Fields must be set between this call and OnInit, since OnInit acts on the values it finds.
    HttpComponent& NewComponent() { return Engine::SceneObject::Create("Framework").AddComponent<HttpComponent>(); }

    // The error of a request that no transport can send: which transport is
    // installed shows in its answer.
    static std::string RefusedFileRequest() {
        IHttpManager* http = FrameworkManager::GetManager<IHttpManager>();
        auto* handle = http->Request("file:///etc/hostname",
                                     HttpRequestParam::Create("GET", std::nullopt, "", "text", 60));
        // A transport that answered later would give "pending" here, so the comparison fails at
        // once instead of waiting.
        const std::string error = handle->IsDone() ? handle->Error() : "pending";
        // The error was copied out first because the handle goes back to its pool here.
        handle->Release();
        return error;
    }
};

TEST_F(HttpComponentTest, MakesTheNamedTransport) {
    HttpComponent& component = NewComponent();
    EXPECT_EQ(component.HttpHelperTypeName(), "EngineFramework.HttpClientHelper");
    component.OnInit();
    ASSERT_NE(FrameworkManager::GetManager<IHttpManager>(), nullptr);
    // Only the default transport refuses before it sends.
    EXPECT_EQ(RefusedFileRequest(), "Only http and https URLs are supported.");
}

TEST_F(HttpComponentTest, NamesThatGiveNoTransportFailStartUp) {
    struct Case {
        std::string typeName;
        std::string error;
    };
    // An unknown name and a type that can't be instantiated give an ArgumentException. The last
    // two names are registered types, but neither can serve as a transport made by name, so both
    // end in the same FrameworkException.
    const std::vector<Case> cases = {
        {"Game.NoSuchHelper", "ArgumentException: Can not find type 'Game.NoSuchHelper'."},
        {"EngineFramework.HttpHelperBase",
         "ArgumentException: Can not create an instance of type 'EngineFramework.HttpHelperBase'."},
        {"NetTest.NotATransport", "FrameworkException: Create HttpHelper failed."},
        {"EngineFramework.EngineWebRequestHelper", "FrameworkException: Create HttpHelper failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        HttpComponent& component = NewComponent();
        component.SetHttpHelperTypeName(c.typeName);
        // This text stays if OnInit throws nothing. The handlers put the exception type before the
        // message, so one string comparison checks both.
        std::string error = "no exception";
        try {
            component.OnInit();
        } catch (const Framework::FrameworkException& e) {
            error = std::string("FrameworkException: ") + e.what();
        } catch (const Framework::ArgumentException& e) {
            error = std::string("ArgumentException: ") + e.what();
        }
        EXPECT_EQ(error, c.error);
        IHttpManager* http = FrameworkManager::GetManager<IHttpManager>();
        ASSERT_NE(http, nullptr) << "the manager is made first";
        HttpRequestParam* param = HttpRequestParam::Create("GET", std::nullopt, "", "text", 1);
        // The manager outlives the failed start but has no helper, so a request raises instead of
        // returning a handle.
        Framework::Testing::ExpectFrameworkError([&] { http->Request("u", param); }, "HttpHelper is invalid.");
        // The refused request never took the description over, so it is still the test's to
        // release.
        param->Release();
        // Without this the next case would find the manager of this one and prove nothing about
        // its own OnInit.
        FrameworkManager::Shutdown();
    }
}

TEST_F(HttpComponentTest, ASceneTransportWinsOverTheNameWhileItLives) {
    auto& transportObject = Engine::SceneObject::Create("Transport");
    auto& sceneHelper = transportObject.AddComponent<RecordingSceneHelper>();
    HttpComponent& component = NewComponent();
    // Alone this name makes OnInit throw, as in the test above, so a normal start shows that the
    // scene transport was taken and the name not used.
    component.SetHttpHelperTypeName("Game.NoSuchHelper");
    component.SetCustomHttpCustomHelper(&sceneHelper);
    component.OnInit();

    IHttpManager& manager = *FrameworkManager::GetManager<IHttpManager>();
    auto* handle = manager.Request("http://127.0.0.1:9/a", HttpRequestParam::Create("GET", std::nullopt, "", "text", 1));
    EXPECT_THAT(sceneHelper.urls, ::testing::ElementsAre("http://127.0.0.1:9/a"));
    EXPECT_EQ(handle->Error(), "recorded");
    handle->Release();

    Engine::Destroy(&transportObject);
    // The frame lets the engine carry out the destruction. Afterwards the manager reports a
    // missing helper, not an unknown type, so it does not fall back on the name.
    Frames(1);
    auto* param = HttpRequestParam::Create("GET", std::nullopt, "", "text", 1);
    EXPECT_EQ(MessageOf([&] { manager.Request("u", param); }), "HttpHelper is invalid.");
    EXPECT_THAT(manager.TotalRequests().Items(), ::testing::IsEmpty());
}

TEST_F(HttpComponentTest, TheSettingsAreAuthoredInTheScene) {
    // The reference 2 points to the component with that id, which sits in an object listed after
    // the one using it. The second HttpComponent has no fields and so shows the defaults.
    const std::map<std::string, std::string> scenes = {
        {"Start", R"({"objects": [
            {"name": "Framework", "components": [
                {"type": "EngineFramework.HttpComponent",
                 "fields": {"mHttpHelperTypeName": "Game.Other", "mCustomHttpCustomHelper": {"ref": 2}}},
                {"type": "EngineFramework.HttpComponent"}]},
            {"name": "Transport", "components": [{"id": 2, "type": "EngineFramework.EngineWebRequestHelper"}]}]})"},
    };
    // The lambda holds the map by reference, so the map must live as long as scenes are looked up.
    Engine::Scenes::AddSource([&](std::string_view name) -> std::optional<std::string> {
        const auto it = scenes.find(std::string(name));
        return it == scenes.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    Engine::Scenes::LoadScene("Start");
    Frames(1);

    const auto components = Engine::SceneObject::Find("Framework")->GetComponents<HttpComponent>();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0]->HttpHelperTypeName(), "Game.Other");
    EXPECT_EQ(components[0]->CustomHttpCustomHelper(),
              Engine::SceneObject::Find("Transport")->GetComponent<EngineFramework::EngineWebRequestHelper>());
    EXPECT_EQ(components[1]->HttpHelperTypeName(), "EngineFramework.HttpClientHelper");
    EXPECT_EQ(components[1]->CustomHttpCustomHelper(), nullptr);
}

}  // namespace
}  // namespace NetTest

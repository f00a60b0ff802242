/*
 * Checks a component that holds named lists of weak control references, and the static holder of
 * the UI camera and root. The fixture makes one such component per test, and the tests fill its
 * nodes either directly in C++ or from JSON through the reflected field. Names are then looked up
 * as a single control or as the whole list, and failed lookups are recognised by the error lines
 * they leave in the console. The last test works on static state, so it sets its starting values
 * and clears them again itself.
 */
#include "ui/engine/windows/UICtrlComponents.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/Camera.h"
#include "platform/ui/UILayerFixture.h"
#include "ui/engine/UIEngineTypes.h"
#include "ui/engine/UIManagerExtension.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Engine::WeakRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for a window: it keeps what the lookup gave it during the callback, so the test can
// see that Bind reached BindUICtrls with a usable component.
class BoundWindow : public IUICtrlBind {
public:
    Engine::UI::Label* title = nullptr;
    void BindUICtrls(UICtrlComponents* components) override {
        title = components->GetComponentByName<Engine::UI::Label>("title");
    }
};

class UICtrlComponentsTest : public Engine::UI::Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        ctrls = &Engine::SceneObject::Create("template").AddComponent<UICtrlComponents>();
    }
    Engine::Component* Make(const std::string& name) {
        return &Engine::SceneObject::Create(name).AddComponent<Engine::UI::Label>();
    }
    // Returns the error lines but clears the whole console, other log types included, so each call
    // covers what was logged since the previous one.
    std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& message : console) {
            if (message.type == Engine::LogType::Error) lines.push_back(message.condition);
        }
        console.clear();
        return lines;
    }
    UICtrlComponents* ctrls = nullptr;
};

TEST_F(UICtrlComponentsTest, LookupsByName) {
    Engine::Component* title = Make("title");
    Engine::Component* other = Make("other");
    Engine::Component* left = Make("left");
    Engine::Component* right = Make("right");
    Engine::Component* doomed = Make("doomed");
    // The name "title" is listed twice on purpose: the lookup must return the first node's target.
    ctrls->uiCtrlNodes = {
        {"title", std::vector<WeakRef<Engine::Component>>{title}},
        {"title", std::vector<WeakRef<Engine::Component>>{other}},
        {"pair", std::vector<WeakRef<Engine::Component>>{left, right}},
        {"gone", std::vector<WeakRef<Engine::Component>>{doomed}},
        {"bare", std::nullopt},
        UICtrlNode{.name = "unset"},
    };
    // The node keeps its weak reference after the object is destroyed, so "gone" still lists one
    // target that no longer resolves.
    Engine::Destroy(&doomed->GetSceneObject());
    Frames();
    console.clear();
    struct Case {
        const char* name;
        Engine::Component* one;
        std::size_t many;  // targets listed; 0 for none
        std::vector<std::string> errors;
    };
    // A single lookup needs exactly one live target: "pair" has two and yields null with an error,
    // although its list is still returned. A node built without targets reports a list of one
    // entry, unlike "bare", whose targets are explicitly absent.
    const Case cases[] = {
        {"title", title, 1, {}},
        {"pair", nullptr, 2, {"UICtrlNode 'pair' has no valid targets!"}},
        {"gone", nullptr, 1, {"UICtrlNode 'gone' has no valid targets!"}},
        {"bare", nullptr, 0, {"UICtrlNode 'bare' has no valid targets!"}},
        {"unset", nullptr, 1, {"UICtrlNode 'unset' has no valid targets!"}},
        {"nope", nullptr, 0, {"UICtrlNode for 'nope' not found!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctrls->GetComponentByName(c.name), c.one);
        // Both lookups run before the log is read, so one expected line means that just one of
        // them reported.
        const auto* many = ctrls->GetComponentsByName(c.name);
        EXPECT_EQ(many ? many->size() : 0u, c.many);
        EXPECT_EQ(Errors(), c.errors);
    }
    // The result points at the node's own list, not at a copy, so it depends on uiCtrlNodes
    // staying unchanged.
    EXPECT_EQ(ctrls->GetComponentsByName("title"), &*ctrls->uiCtrlNodes[0].targets);
    EXPECT_EQ(ctrls->GetComponentsByName("pair")->at(1).Get(), right);
    BoundWindow window;
    ctrls->Bind(&window);
    EXPECT_EQ(window.title, title);
    EXPECT_EQ(ctrls->uiCtrlNodes[2].ToString(), "pair");
}

TEST_F(UICtrlComponentsTest, NodesAreAuthoredWithTheirReferences) {
    Engine::Component* title = Make("title");
    const Framework::FieldInfo* field = Engine::FindAuthoredField(*ctrls->GetType(), "uiCtrlNodes");
    ASSERT_NE(field, nullptr);
    const nlohmann::json authored = nlohmann::json::parse(R"([{"name": "title", "targets": [{"ref": 7}]}, {"name": "x"}])");
    // The resolver ignores the reference it is given and answers with the same label, so the 7 in
    // the JSON has no meaning of its own.
    field->Set(*ctrls, authored, [&](const nlohmann::json&) -> Framework::Object* { return title; });
    ASSERT_EQ(ctrls->uiCtrlNodes.size(), 2u);
    EXPECT_EQ(ctrls->GetComponentByName("title"), title);
    // A node loaded without "targets" has none at all, while one default-built in C++ lists one
    // entry.
    EXPECT_FALSE(ctrls->uiCtrlNodes[1].targets.has_value());
}

TEST_F(UICtrlComponentsTest, UICameraIsNoneUntilTheHelperSetsIt) {
    // Cleared first because the value is static and could still hold what earlier code set.
    UIManagerExtension::SetUICamera(nullptr);
    EXPECT_EQ(UIManagerExtension::GetUICamera(nullptr), nullptr);
    auto& camera = Engine::SceneObject::Create("ui camera").AddComponent<Engine::Camera>();
    UIManagerExtension::SetUICamera(&camera);
    EXPECT_EQ(UIManagerExtension::GetUICamera(nullptr), &camera);
    auto& root = Rect("root", nullptr);
    UIManagerExtension::SetUIRoot(&root);
    EXPECT_EQ(UIManagerExtension::GetUIRoot(nullptr), &root);
    // Both pointers would otherwise outlive this test's scene objects.
    UIManagerExtension::SetUICamera(nullptr);
    UIManagerExtension::SetUIRoot(nullptr);
}

}  // namespace
}  // namespace EngineFramework

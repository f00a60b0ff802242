/*
 * Scenes written as JSON text are loaded, switched and unloaded here, and the resulting objects,
 * error texts and callback order are checked. Tests put descriptions into a map that a source
 * registered during set-up searches by name. A load or unload is first requested and then carried
 * out while a frame runs, so the tests call Frames before they look at the outcome. Probe
 * components append their callbacks to a shared log, which the ordering tests clear just before
 * the frame of interest and then compare as a whole.
 */
#include "platform/engine/EngineFixture.h"

#include "platform/engine/routine/Routine.h"
#include "platform/engine/scene/SceneReader.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/object/Transform.h"

#include "framework/base/Exceptions.h"

#include "support/TempFolder.h"


namespace EngineTest {
namespace {

using Engine::LoadSceneMode;
using Engine::SceneObject;
using Engine::Scenes;

// The entry that opens a frame in the log, so it stands first in an expected log that begins with
// a cleared one.
const std::string F = "-- frame";

// Counts its live instances, to show that a failed read leaves nothing.
class Counted : public Engine::Behaviour {
public:
    // Static, so the count can still be read once the instances are gone. It has to be back at
    // zero after a failed read, because one leaked instance would make the checks of later cases
    // fail too.
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

class SceneTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The initialiser of a function-local static runs once per process, while SetUp runs for
        // each test. The type is therefore registered a single time.
        static const bool registered = [] {
            Framework::RegisterType<Counted, Engine::Behaviour>("EngineTest.Counted");
            return true;
        }();
        (void)registered;
        // The map is searched when a scene is asked for, so tests may add descriptions after
        // set-up. A nullopt answer means that this source does not know the name. The lambda holds
        // a pointer to the fixture and may be called only while that fixture lives.
        Scenes::AddSource([this](std::string_view name) -> std::optional<std::string> {
            auto it = descriptions.find(std::string(name));
            if (it == descriptions.end()) return std::nullopt;
            return it->second;
        });
    }

    // A scene of one object carrying a probe.
    static std::string OneProbe(const std::string& objectName) {
        // The name is pasted between two raw strings without escaping, so it must not contain
        // quotes or backslashes. OneProbe("F1") gives an object list with one entry named "F1".
        return R"({"objects": [{"name": ")" + objectName + R"(", "components": [{"type": "EngineTest.Probe"}]}]})";
    }

    // Keeps the order of the given scenes, so comparing the result also checks the order in which
    // they were loaded.
    std::vector<std::string> Names(const std::vector<Engine::Scene>& scenes) {
        std::vector<std::string> names;
        for (const auto& scene : scenes) names.push_back(scene.Name());
        return names;
    }

    std::map<std::string, std::string> descriptions;
};

// References point in both directions: object 1 names the ids 3, 4 and 5 that are defined further
// on, and the child's component points back to 1. They can be resolved only when the objects they
// name exist. The rotation has z and w of 0.7071068, the sine and cosine of 45 degrees, which is a
// turn of 90 degrees about z.
TEST_F(SceneTest, ADescriptionWithCrossReferencesLoads) {
    descriptions["Start"] = R"({"objects": [
      {"id": 1, "name": "Entry", "position": [1, 2, 3], "rotation": [0, 0, 0.7071068, 0.7071068],
       "components": [
         {"id": 2, "type": "EngineTest.Linker",
          "fields": {"mCount": 5, "mLabel": "entry", "mOffset": [0.5, 0, 0],
                     "mTarget": {"ref": 3}, "mCamera": {"ref": 4},
                     "mList": [{"ref": 5}, null, {"ref": 4}]}}],
       "children": [
         {"id": 3, "name": "Child", "active": false, "scale": [2, 2, 2],
          "components": [{"id": 5, "type": "EngineTest.Linker", "enabled": false,
                          "fields": {"mTarget": {"ref": 1}}}]}]},
      {"id": 4, "name": "Main Camera",
       "components": [{"type": "Engine.Camera",
                       "fields": {"depth": -1, "orthographic": true, "orthographicSize": 3.5,
                                  "clearFlags": 2, "backgroundColor": [0.1, 0.2, 0.3, 1]}}]}
    ]})";
    Scenes::LoadScene("Start");
    // The call alone creates nothing that can be found; the scene's objects appear during the next
    // frame.
    EXPECT_EQ(SceneObject::Find("Entry"), nullptr);
    Frames(1);

    EXPECT_EQ(Names(Scenes::LoadedScenes()), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(Scenes::GetActiveScene().Name(), "Start");
    SceneObject* entry = SceneObject::Find("Entry");
    SceneObject* cameraObject = SceneObject::Find("Main Camera");
    // These checks stop the test at once, since the pointers are dereferenced below.
    ASSERT_TRUE(entry && cameraObject);
    ASSERT_EQ(entry->GetTransform().ChildCount(), 1u);
    SceneObject& child = entry->GetTransform().GetChild(0).GetSceneObject();
    auto* linker = entry->GetComponent<Linker>();
    auto* childLinker = child.GetComponent<Linker>();
    auto* camera = cameraObject->GetComponent<Engine::Camera>();
    ASSERT_TRUE(linker && childLinker && camera);

    EXPECT_EQ(entry->GetTransform().LocalPosition(), (Engine::Vector3{1, 2, 3}));
    // The rotation is compared by the angle between the two turns, with a small tolerance, because
    // 0.7071068 is a rounded value.
    EXPECT_NEAR(Engine::Quaternion::Angle(entry->GetTransform().LocalRotation(),
                                          Engine::Quaternion::AngleAxis(90, {0, 0, 1})),
                0, 0.05f);
    EXPECT_EQ(child.GetTransform().LocalScale(), (Engine::Vector3{2, 2, 2}));
    EXPECT_FALSE(child.ActiveSelf());
    EXPECT_EQ(linker->mCount, 5);
    EXPECT_EQ(linker->mLabel, "entry");
    // The same form of reference serves objects and components. Id 3 is an object and the field
    // holds an object, so the field gets the child itself.
    EXPECT_EQ(linker->mTarget.Get(), &child);
    EXPECT_EQ(linker->mCamera.Get(), camera);
    // The null in the middle keeps its place as an empty reference. Were it dropped, the list
    // would have two entries and the camera would move to index 1.
    ASSERT_EQ(linker->mList.size(), 3u);
    // Id 5 belongs to a component, so the reference leads straight to that component, although it
    // sits on an inactive object and is disabled itself.
    EXPECT_EQ(linker->mList[0].Get(), childLinker);
    EXPECT_EQ(linker->mList[1].Get(), nullptr);
    EXPECT_EQ(linker->mList[2].Get(), camera);  // an object id taken as its first component of the type
    EXPECT_EQ(childLinker->mTarget.Get(), entry);
    EXPECT_FALSE(childLinker->Enabled());
    EXPECT_EQ(camera->Depth(), -1);
    EXPECT_TRUE(camera->Orthographic());
    EXPECT_EQ(camera->OrthographicSize(), 3.5f);
    // The description gives the enumeration as its number, here 2.
    EXPECT_EQ(camera->ClearFlags(), Engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->BackgroundColor(), (Engine::Color{0.1f, 0.2f, 0.3f, 1}));
    // The description does not mention the field of view, so the camera keeps the value it was
    // created with.
    EXPECT_EQ(camera->FieldOfView(), 60);
}

// Errors must name the scene, then the path to the faulty element, then the cause, so that an
// author can find the place in a large description.
TEST_F(SceneTest, AMalformedDescriptionFailsNamingThePlace) {
    // The message is the expected beginning of the error text and need not be all of it.
    struct Case {
        const char* text;
        const char* message;
    };
    // The first text is 13 characters long, so its parse error is reported at column 14, just past
    // the end. Three numbers fail in different ways: 1e999 overflows while being parsed, 1e300
    // parses but is not taken as a whole number, and 3000000000 is whole but out of range for the
    // field. Two cases carry a Counted component next to a fault found elsewhere, which shows
    // whether anything built is left behind.
    const std::vector<Case> cases = {
        {R"({"objects": [)", "Broken: parse error at line 1, column 14"},
        {R"({"objects": [{"position": [1e999, 0, 0]}]})", "Broken: number overflow parsing '1e999'"},
        {R"([1, 2])", "Broken: the top level: expected an object"},
        {R"({"things": []})", "Broken: the top level: unknown key \"things\""},
        {R"({})", "Broken: the top level: missing \"objects\""},
        {R"({"objects": {}})", "Broken: objects: expected a list"},
        {R"({"objects": [{"name": 7}]})", "Broken: objects[0].name: expected a text"},
        {R"({"objects": [{"nmae": "x"}]})", "Broken: objects[0]: unknown key \"nmae\""},
        {R"({"objects": [{"position": [1, 2]}]})", "Broken: objects[0].position: expected [x, y, z]"},
        {R"({"objects": [{"children": [{"components": [{"type": "No.Such"}]}]}]})",
         "Broken: objects[0].children[0].components[0].type: unknown component type \"No.Such\""},
        {R"({"objects": [{"components": [{"type": "Engine.Transform"}]}]})",
         "Broken: objects[0].components[0].type: the transform is given by"},
        {R"({"objects": [{"components": [{"type": "Engine.SceneObject"}]}]})",
         "Broken: objects[0].components[0].type: \"Engine.SceneObject\" is not a component type"},
        {R"({"objects": [{"components": [{"fields": {}}]}]})", "Broken: objects[0].components[0]: missing \"type\""},
        {R"({"objects": [{"components": [{"type": "Engine.Camera", "fields": {"fov": 3}}]}]})",
         "Broken: objects[0].components[0].fields.fov: Engine.Camera has no authored field \"fov\""},
        {R"({"objects": [{"components": [{"type": "Engine.Camera", "fields": {"depth": "deep"}}]}]})",
         "Broken: objects[0].components[0].fields.depth: expected a number"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mCount": 1e300}}]}]})",
         "Broken: objects[0].components[0].fields.mCount: expected a whole number"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mCount": 3000000000}}]}]})",
         "Broken: objects[0].components[0].fields.mCount: expected a whole number in range"},
        {R"({"objects": [{"id": 1, "components": [{"type": "EngineTest.Counted"}]}, {"id": 1}]})", "Broken: objects[1].id: the id 1 is used twice"},
        {R"({"objects": [{"id": "one"}]})", "Broken: objects[0].id: an id must be a whole number"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mTarget": {"ref": 9}}}]}]})",
         "Broken: objects[0].components[0].fields.mTarget: no object or component has the id 9"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mTarget": 9}}]}]})",
         "Broken: objects[0].components[0].fields.mTarget: expected a reference"},
        {R"({"objects": [{"components": [{"id": 2, "type": "EngineTest.Counted"},
                                          {"type": "EngineTest.Linker", "fields": {"mCamera": {"ref": 2}}}]}]})",
         "Broken: objects[0].components[1].fields.mCamera: the reference names a EngineTest.Counted, not a Engine.Camera"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mList": {"ref": 1}}}]}]})",
         "Broken: objects[0].components[0].fields.mList: expected a list of references"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Linker", "fields": {"mCount": {"ref": 1}}}]}]})",
         "Broken: objects[0].components[0].fields.mCount: expected a whole number"},
        {R"({"objects": [{"components": [{"type": "EngineTest.Probe", "enabled": "no"}]}]})",
         "Broken: objects[0].components[0].enabled: expected true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Engine::SceneReader::ReadObjects(c.text, "Broken", false);
            // Reached only when the read succeeds. An exception of another type passes the handler
            // below and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const Framework::FormatException& e) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix. The full text is printed when it fails.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // Checked after each case, so a leak is reported together with the description that caused
        // it.
        EXPECT_EQ(Counted::alive, 0);
    }

    // Nesting is bounded, and a failure after objects were built removes them.
    std::string deep = R"({"objects": [)";
    // Opens 70 nested objects, past the limit of 64, each with a Counted component. The next loop
    // closes them again, so the text is valid JSON and the depth is its only fault.
    for (int i = 0; i < 70; ++i) deep += R"({"components": [{"type": "EngineTest.Counted"}], "children": [)";
    for (int i = 0; i < 70; ++i) deep += "]}";
    deep += "]}";
    try {
        Engine::SceneReader::ReadObjects(deep, "Deep", true);
        ADD_FAILURE() << "no error";
    } catch (const Framework::FormatException& e) {
        // The phrase may stand anywhere in the message, unlike the prefixes compared above.
        EXPECT_NE(std::string(e.what()).find("nest deeper than 64"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Counted::alive, 0);

    descriptions["Broken"] = R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    // Although the switch of scenes waits for a frame, a faulty description or an unknown name
    // already throws at the call. The two causes have different exception types.
    EXPECT_THROW(Scenes::LoadScene("Broken"), Framework::FormatException);
    EXPECT_THROW(Scenes::LoadScene("Missing"), Framework::ArgumentException);
    // A template has a single root object, so a description with two is refused.
    EXPECT_THROW(Engine::SceneReader::ReadTemplate(R"({"objects": [{}, {}]})", "Two"), Framework::FormatException);
}

TEST_F(SceneTest, SingleAndAdditiveLoadsAreDeferredAndKeptObjectsSurvive) {
    descriptions["First"] = OneProbe("F1");
    descriptions["Second"] = OneProbe("S1");
    descriptions["Extra"] = OneProbe("E1");
    // Both objects start out in the scene that is open when the test begins. Only the first is
    // marked to be kept, so the next single load must remove the other.
    auto& kept = SceneObject::Create("Kept");
    kept.AddComponent<Probe>();
    kept.KeepAcrossSceneLoads();
    auto& plain = SceneObject::Create("Plain");
    plain.AddComponent<Probe>();

    // Without a mode the load replaces what is open, while the additive one joins it. The two
    // requests are carried out in the order of the calls within one frame; the other way round,
    // First would have removed Extra.
    Scenes::LoadScene("First");
    Scenes::LoadScene("Extra", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(Names(Scenes::LoadedScenes()), (std::vector<std::string>{"First", "Extra"}));
    EXPECT_EQ(Scenes::GetActiveScene().Name(), "First");
    EXPECT_EQ(SceneObject::Find("Plain"), nullptr);

    log.clear();
    // This handle is held past the life of its scene to show that it then reports itself as
    // invalid.
    const Engine::Scene first = Scenes::GetSceneByName("First");
    Scenes::LoadScene("Second");
    Frames(1);
    EXPECT_EQ(Names(Scenes::LoadedScenes()), (std::vector<std::string>{"Second"}));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(SceneObject::Find("Kept"), &kept);
    // A kept object moves to a scene of its own, which is not listed among the loaded ones: the
    // list above holds only "Second".
    EXPECT_EQ(kept.GetScene().Name(), "KeptObjects");
    // The old scenes go before the new one wakes.
    std::erase_if(log, [](const std::string& line) { return line.rfind("Kept.", 0) == 0; });
    // F1 and E1 woke at the end of the previous frame, so their Start falls into this one. They
    // run through the whole frame before they are disabled and destroyed, scene by scene. S1 only
    // wakes and is enabled here, so it has no Start or Update yet.
    EXPECT_EQ(log, (std::vector<std::string>{F, "F1.Start", "E1.Start", "F1.Update", "E1.Update", "F1.LateUpdate", "E1.LateUpdate",
                                             "F1.OnEndOfFrame", "E1.OnEndOfFrame", "F1.OnDisable", "F1.OnDestroy",
                                             "E1.OnDisable", "E1.OnDestroy", "S1.Awake", "S1.OnEnable"}));
    // New objects join the active scene, which a single load has changed to the new one.
    EXPECT_EQ(SceneObject::Create("New").GetScene().Name(), "Second");

    Scenes::LoadScene("Extra", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_TRUE(Scenes::SetActiveScene(Scenes::GetSceneByName("Extra")));
    // A handle to an unloaded scene is refused with false, and the active scene stays as it was.
    EXPECT_FALSE(Scenes::SetActiveScene(first));
    EXPECT_EQ(Scenes::GetActiveScene().Name(), "Extra");
    EXPECT_EQ(SceneObject::Create("Other").GetScene().Name(), "Extra");
}

// Follows an additive load that is held back, a second load queued behind it, and two ways of
// waiting for the first: a callback and a coroutine.
TEST_F(SceneTest, AsyncLoadsStopAtNineTenthsUntilActivationIsAllowed) {
    descriptions["Big"] = OneProbe("B1");
    descriptions["After"] = OneProbe("A1");
    auto op = Scenes::LoadSceneAsync("Big", LoadSceneMode::Additive);
    // Set before any frame runs, so the operation can read its description but cannot go on to
    // wake the scene.
    op->SetAllowSceneActivation(false);
    auto behind = Scenes::LoadSceneAsync("After", LoadSceneMode::Additive);
    std::vector<std::string> events;
    op->AddCompleted([&](Engine::AsyncOperation&) { events.push_back("completed"); });
    Probe& waiter = NewProbe("Waiter");
    // A coroutine lambda must outlive its routine: it holds the captures.
    auto wait = [&]() -> Engine::Routine {
        // The routine is started while the operation is still pending, so it stays suspended here
        // until the operation has finished.
        co_await *op;
        events.push_back("routine resumed");
    };
    waiter.StartRoutine(wait());

    EXPECT_EQ(op->Progress(), 0);
    std::vector<float> progress;
    for (int i = 0; i < 3; ++i) {
        // Several frames are run to show that the progress rests at 0.9 and does not just pass
        // through it.
        Frames(1);
        progress.push_back(op->Progress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->IsDone());
    // Valid and loaded are separate states. The operation already has a scene to hand out, but its
    // objects cannot be found until activation.
    EXPECT_TRUE(op->GetScene().IsValid());
    EXPECT_FALSE(op->GetScene().IsLoaded());
    EXPECT_EQ(SceneObject::Find("B1"), nullptr);
    EXPECT_EQ(behind->Progress(), 0);  // held back by the suspended load
    EXPECT_TRUE(events.empty());

    op->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1);
    EXPECT_TRUE(op->GetScene().IsLoaded());
    EXPECT_NE(SceneObject::Find("B1"), nullptr);
    // The callback runs in the frame that finishes the load. The coroutine resumes one frame
    // later, which is why its entry appears only after the next call of Frames.
    EXPECT_EQ(events, (std::vector<std::string>{"completed"}));
    EXPECT_FLOAT_EQ(behind->Progress(), 0.9f);  // read in the same frame, activated in the next
    Frames(1);
    EXPECT_TRUE(behind->IsDone());
    EXPECT_EQ(events, (std::vector<std::string>{"completed", "routine resumed"}));
    // Both loads were additive, so the scene open at the start remains and comes first.
    EXPECT_EQ(Names(Scenes::LoadedScenes()), (std::vector<std::string>{"Untitled", "Big", "After"}));
}

// Operations that fail still finish: the cause is kept in Error and is also reported on the
// console.
TEST_F(SceneTest, UnloadsAndFailedAsyncOperations) {
    descriptions["Extra"] = OneProbe("E1");
    descriptions["Bad"] = R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    Scenes::LoadScene("Extra", LoadSceneMode::Additive);
    Frames(1);
    log.clear();
    auto unload = Scenes::UnloadSceneAsync(Scenes::GetSceneByName("Extra"));
    // Extra is still loaded when this is asked, so the handle is valid. When the operation's turn
    // comes, the one before it has already removed the scene, and this one fails.
    auto again = Scenes::UnloadSceneAsync(Scenes::GetSceneByName("Extra"));
    // The active scene is still Untitled, because Extra was added beside it. Once Extra is gone it
    // is the last scene left, and the last one cannot be unloaded.
    auto last = Scenes::UnloadSceneAsync(Scenes::GetActiveScene());
    // The same mistakes that make LoadScene throw are stored in the operation here, so the call
    // itself returns normally.
    auto missing = Scenes::LoadSceneAsync("Missing");
    auto bad = Scenes::LoadSceneAsync("Bad");
    Frames(1);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_TRUE(unload->Error().empty());
    EXPECT_EQ(log.back(), "E1.OnDestroy");
    EXPECT_EQ(again->Error(), "Scene \"Extra\" is not loaded.");
    EXPECT_EQ(last->Error(), "Scene \"Untitled\" is the last loaded scene.");
    EXPECT_EQ(missing->Error(), "Scene \"Missing\" was not found.");
    EXPECT_NE(bad->Error().find("Bad: objects[0].components[0].type: unknown component type"), std::string::npos);
    EXPECT_FALSE(bad->GetScene().IsValid());
    // One error each for the repeated unload, the last scene, the missing name and the faulty
    // description. The successful unload adds none.
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const Message& m) { return m.type == Engine::LogType::Error; }),
              4);
    EXPECT_EQ(Names(Scenes::LoadedScenes()), (std::vector<std::string>{"Untitled"}));
}

TEST_F(SceneTest, TheOrderOfOneFrame) {
    // The expected log has exactly one FixedUpdate per probe, and that count depends on this step
    // length.
    Engine::Time::SetFixedDeltaTime(0.1f);
    descriptions["Next"] = OneProbe("S");
    Probe& a = NewProbe("A");
    Probe& b = NewProbe("B");
    // A first frame takes the probes past their Start, which would otherwise appear in the log
    // compared below.
    Frames(1);
    auto routine = [&]() -> Engine::Routine {
        // Resumes after the Update of both probes and before their LateUpdate. The second wait
        // resumes after their OnEndOfFrame.
        co_await Engine::NextFrame();
        log.push_back("routine");
        co_await Engine::EndOfFrame();
        log.push_back("end-of-frame routine");
    };
    a.StartRoutine(routine());
    // Both requests are made in the middle of A's Update. Neither acts at once: B still gets the
    // rest of its callbacks in this frame, and the new scene wakes after B has been destroyed.
    a.once["Update"] = [&](Probe&) {
        Engine::Destroy(&b);
        Scenes::LoadScene("Next", LoadSceneMode::Additive);
    };
    Engine::PostToMainThread([&] { log.push_back("posted"); });
    // Cleared after the preparations, so the log holds just the frame under test.
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{F, "posted", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                             "routine", "A.LateUpdate", "B.LateUpdate", "A.OnEndOfFrame",
                                             "B.OnEndOfFrame", "end-of-frame routine", "B.OnDisable", "B.OnDestroy",
                                             "S.Awake", "S.OnEnable"}));
}

// A folder source turns a scene name into a file below its folder. Names may contain subfolders
// and leave out the extension, but nothing outside the folder may be reached.
TEST_F(SceneTest, FolderSourcesStayInsideTheirFolder) {
    Testing::TempFolder root;
    root.Write("scenes/Start.json", OneProbe("FromFile"));
    root.Write("scenes/levels/One.json", OneProbe("Level"));
    root.Write("Outside.json", OneProbe("Outside"));
    root.Write("scenes/Plain", OneProbe("NoExtension"));
    // The link lies inside the folder and its target outside, so looking at the name alone would
    // not be enough to refuse it.
    std::filesystem::create_symlink(root / "Outside.json", root / "scenes/Linked.json");
    // What "" and "levels/" would name if a name's last part could be empty.
    root.Write("scenes/.json", OneProbe("Unnamed"));
    root.Write("scenes/levels/.json", OneProbe("Unnamed"));
    auto source = Scenes::FolderSource(root / "scenes");
    EXPECT_TRUE(source("Start"));
    EXPECT_TRUE(source("levels/One"));
    EXPECT_FALSE(source("Missing"));
    EXPECT_FALSE(source("../Outside"));
    // Goes down into an existing subfolder first and then up twice: scenes/levels/../../Outside is
    // the file beside the scenes folder.
    EXPECT_FALSE(source("levels/../../Outside"));
    // Joining an absolute path to a folder with the filesystem library discards the folder, so
    // absolute names need a refusal of their own.
    EXPECT_FALSE(source((root / "Outside").string()));
    EXPECT_FALSE(source(""));
    // The length is passed so that the zero byte and the x after it belong to the name. Handed on
    // as a C string, the path would end at the zero byte and name the existing file "Plain"
    // without its extension.
    EXPECT_FALSE(source(std::string_view("Plain\0x", 7)));
    EXPECT_FALSE(source("Linked"));
    EXPECT_FALSE(source("levels/"));

    // The map has no "Start" in this test, so the source from set-up answers nullopt and the
    // description has to come from the folder.
    Scenes::AddSource(source);
    Scenes::LoadScene("Start");
    Frames(1);
    EXPECT_NE(SceneObject::Find("FromFile"), nullptr);
}

}  // namespace
}  // namespace EngineTest

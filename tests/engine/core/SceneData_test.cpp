// Damaged scene and prefab data: every fault is one error naming the source, the object and the
// field, the rest of the scene still loads, and nothing throws, recurses without end or grows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

namespace {

// The int32_t base gives this field a fixed range to check against: 1e10 in the range test is
// above its largest value, 2147483647.
enum class Mode : int32_t { Off = 0, On = 1 };

// Has one field for each kind of value the reader handles. Apart from mode and other, the defaults
// are neither zero nor empty, so a test can tell a field left alone from one that was zeroed or
// cleared. The range test spells these defaults out again, so change both together.
class DataProbe : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(DataProbe)
    std::string label = "default";
    int value = 4;
    float speed = 1.5f;
    Mode mode = Mode::Off;
    std::vector<uint32_t> indices = {1};
    DataProbe* other = nullptr;
    // The strings are the JSON keys and also the names that errors quote after "field". Ref reads
    // the name of another object rather than a value, and the pointer is filled in later, since
    // that object may come further down the scene.
    void Read(Engine::ComponentReader& r) override {
        r.Field("label", label);
        r.Field("value", value);
        r.Field("speed", speed);
        r.Field("mode", mode);
        r.Field("indices", indices);
        r.Ref("other", other);
    }
};
// Scene data picks this class by the string "DataProbe" and the expected errors quote it, so
// renaming the class means changing those strings too.
KERFUZZ_COMPONENT(DataProbe);

// Instantiates its own prefab when it wakes: a spawner that contains itself.
class SelfSpawner : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SelfSpawner)
    Engine::Prefab prefab;
    void Read(Engine::ComponentReader& r) override { r.PrefabField("prefab", prefab); }
    // Here the cycle runs through code: the prefab's JSON has no children, so the repeat only
    // shows when Awake asks for the same prefab while an earlier copy is still being made.
    void Awake() override { Engine::Instantiate(prefab, &transform()); }
};
KERFUZZ_COMPONENT(SelfSpawner);

using Json = nlohmann::json;

// The base fixture resets the runtime before and after each test, which lets the tests reuse short
// scene, prefab and object names. Tests that loop over cases must reset between cases themselves.
class SceneDataTest : public WorldTest {
protected:
    // Loads a scene of `bad` beside a sound object and checks that the sound one is whole.
    Engine::Scene* LoadBeside(const Json& bad) {
        // The bad object comes first, so "Fine" is built only if the loader carries on past the
        // fault. The scene name "Bad" is what the callers look for at the start of the error text.
        Engine::SceneManager::RegisterSceneData(
            "Bad", Json{{"objects", Json::array({bad, Json::parse(R"({"name":"Fine","components":[
                {"type":"DataProbe","label":"fine","value":12}]})")})}});
        Engine::Scene* scene = Engine::SceneManager::LoadScene("Bad");
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer; the check is an EXPECT followed by an explicit return.
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        Engine::GameObject* fine = scene->Find("Fine");
        EXPECT_NE(fine, nullptr);
        if (fine) {
            EXPECT_EQ(fine->GetComponent<DataProbe>()->value, 12);
        }
        return scene;
    }
};

// Each case puts one fault into an otherwise valid object. The table covers the object's own
// fields, component entries, children and prefab names.
TEST_F(SceneDataTest, EachWrongValueIsOneErrorNamingTheFieldAndKeepsTheDefault) {
    struct Case {
        const char* object;
        const char* error;  // the one error line contains this
    };
    // Some values are valid JSON but unusable: 1e300 fits a double but not a float, whose limit is
    // about 3.4e38, and a rotation of four zeros has no length and so names no orientation. Where
    // the name itself is the fault, or the entry is a bare 12, there is no name to quote and the
    // text falls back to "a top-level object".
    const Case cases[] = {
        {R"({"name":5})", R"(a top-level object: field "name" should be a string, found number 5)"},
        {R"({"name":"A","tag":[1]})", R"(object 'A': field "tag" should be a string)"},
        {R"({"name":"A","layer":99})", R"(object 'A': field "layer" should be a layer from 0 to 31, found 99)"},
        {R"({"name":"A","layer":"x"})", R"(object 'A': field "layer" should be a layer)"},
        {R"({"name":"A","active":"yes"})", R"(object 'A': field "active" should be a boolean)"},
        {R"({"name":"A","position":[1,"x",3]})", R"(object 'A': field "position" is not valid)"},
        {R"({"name":"A","position":[1e300,0,0]})", R"(object 'A': field "position" is not valid)"},
        {R"({"name":"A","scale":null})", R"(object 'A': field "scale" is not valid)"},
        {R"({"name":"A","rotation":[0,0,0,0]})", R"(object 'A': field "rotation" is not valid)"},
        {R"({"name":"A","components":5})", R"(object 'A': field "components" should be a list, found number)"},
        {R"({"name":"A","components":[5]})", "object 'A': a component entry should be an object, found number"},
        {R"({"name":"A","components":[{"type":5}]})", R"(object 'A': field "type" should be a string)"},
        {R"({"name":"A","components":[{"value":5}]})", R"(object 'A': a component entry has no "type")"},
        {R"({"name":"A","components":[{"type":"DataProbe","enabled":"no"}]})",
         R"(object 'A', component DataProbe: field "enabled" should be a boolean)"},
        {R"({"name":"A","children":{}})", R"(object 'A': field "children" should be a list)"},
        {R"({"name":"A","children":[7]})", "an object under 'A' should be a JSON object, found number"},
        {R"({"name":"A","prefab":5})", R"(field "prefab" should be a prefab name, found number 5)"},
        {R"({"name":"A","prefab":null})", R"(field "prefab" should be a prefab name, found null)"},
        {R"({"name":"A","prefab":""})", R"(field "prefab" should be a prefab name)"},
        {"12", "a top-level object should be a JSON object, found number"},
    };
    for (const Case& c : cases) {
        // Every case loads a scene called "Bad" with the same object names, so what the last case
        // left must be gone first. The capture is also new for each case, which makes the counts
        // below belong to this case alone.
        Engine::ResetRuntime();
        Engine::ScopedLogCapture log;
        LoadBeside(Json::parse(c.object));
        EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 1) << c.object;
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, c.error), 1) << c.object;
        // With exactly one error in total, this check and the one above must both match the same
        // line, so that line carries the scene as well as the object and field.
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, "scene Bad: "), 1) << c.object;
    }
}

// Feeds DataProbe one wrong field at a time and checks that nothing is rounded, wrapped or partly
// stored.
TEST_F(SceneDataTest, ComponentFieldsAreTypeAndRangeCheckedWithoutTruncating) {
    struct Case {
        const char* field;
        Json value;
    };
    // A plain cast would hide these: 2.5 would become 2, and -1 as a uint32_t would become
    // 4294967295. The list {0, 2.5} has a good first element, yet the whole list is refused and
    // indices stays {1} rather than turning into {0}.
    const Case cases[] = {
        {"value", 2.5}, {"value", 1e12}, {"value", "7"}, {"value", nullptr},
        {"speed", 1e300}, {"speed", "fast"}, {"label", 5}, {"label", Json::array()},
        {"mode", 1.5}, {"mode", 1e10},
        {"indices", 5}, {"indices", {0, 2.5}}, {"indices", {7.7e42}}, {"indices", {-1}},
    };
    for (const Case& c : cases) {
        Engine::ResetRuntime();
        Engine::ScopedLogCapture log;
        // The inner braces become a JSON object because nlohmann reads a list of pairs with string
        // keys as one. Json::array is written out so that components stays a list even with a
        // single entry.
        Json object = {{"name", "A"}, {"components", Json::array({{{"type", "DataProbe"}, {c.field, c.value}}})}};
        Engine::Scene* scene = LoadBeside(object);
        ASSERT_NE(scene, nullptr);
        const auto* probe = scene->Find("A")->GetComponent<DataProbe>();
        ASSERT_NE(probe, nullptr);
        const std::string what = std::string(c.field) + "=" + c.value.dump();
        // All five value fields are compared, not only the faulty one. No case supplies a good
        // value, so each must still hold its default, and a bad field may not disturb its
        // neighbours.
        EXPECT_EQ(probe->value, 4) << what;
        EXPECT_EQ(probe->speed, 1.5f) << what;
        EXPECT_EQ(probe->label, "default") << what;
        EXPECT_EQ(probe->mode, Mode::Off) << what;
        EXPECT_EQ(probe->indices, std::vector<uint32_t>{1}) << what;
        EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 1) << what;
        EXPECT_EQ(log->Count(Engine::LogLevel::Error,
                             std::string("scene Bad: object 'A', component DataProbe, field '") + c.field + "': "),
                  1)
            << what;
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, " should be "), 1) << what;
    }
}

// The reference is resolved after the reader that read it is gone; its error must still name the
// right object and component (it used to read the reader's dead stack frame).
TEST_F(SceneDataTest, AReferenceToAnObjectWithoutTheComponentIsOneClearError) {
    Engine::ScopedLogCapture log;
    // Holder refers forward to Plain, which exists but has no DataProbe, while Second refers back
    // to Holder, which has one. Plain's nested children give the loader more objects to build
    // after Holder has been read.
    Engine::SceneManager::RegisterSceneData("R", Json::parse(R"({"objects":[
        {"name":"Holder","components":[{"type":"DataProbe","other":"Plain"}]},
        {"name":"Plain","children":[{"name":"Deep","children":[{"name":"Deeper"}]}]},
        {"name":"Second","components":[{"type":"DataProbe","other":"Holder","label":"second"}]}
    ]})"));
    Engine::Scene* scene = Engine::SceneManager::LoadScene("R");
    ASSERT_NE(scene, nullptr);
    // The failed reference stays null, and the good one in the same scene is still resolved.
    EXPECT_EQ(scene->Find("Holder")->GetComponent<DataProbe>()->other, nullptr);
    EXPECT_EQ(scene->Find("Second")->GetComponent<DataProbe>()->other, scene->Find("Holder")->GetComponent<DataProbe>());
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error,
                         "scene R: object 'Holder', component DataProbe, field 'other': object 'Plain' has no component "
                         "of the expected type"),
              1);
}

TEST_F(SceneDataTest, PrefabsThatContainThemselvesStopWithOneError) {
    // Makes an object that is an instance of the named prefab. It has its own name, such as
    // "InnerSelf", so it differs from the prefab's root name.
    const auto instanceOf = [](const char* name) { return Json{{"name", std::string("Inner") + name}, {"prefab", name}}; };
    struct Case {
        const char* prefab;
        const char* error;
        size_t fromScene, instantiated;  // objects built before the cycle closes
    };
    // For Self, the scene's object is built and its child asks for Self again, which is refused: 1
    // object. For Ping, a Ping and a Pong are built before the second Ping is refused: 2.
    // Instantiating Spawner directly gives 1, since the Awake of that first copy is already
    // refused.
    const Case cases[] = {
        {"Self", "prefab 'Self' contains itself (Self -> Self)", 1, 1},
        {"Ping", "prefab 'Ping' contains itself (Ping -> Pong -> Ping)", 2, 2},
        // Its Awake instantiates it once more from the scene, and that copy's Awake is refused.
        {"Spawner", "prefab 'Spawner' contains itself (Spawner -> Spawner)", 2, 1},
    };
    for (const Case& c : cases) {
        Engine::ResetRuntime();
        // Registered again for every case because the reset above clears them. Ping names Pong
        // before Pong is registered, which works because the name is looked up only when an
        // instance is built.
        Engine::Prefab::Register("Self", Json{{"name", "Self"}, {"children", Json::array({instanceOf("Self")})}});
        Engine::Prefab::Register("Ping", Json{{"name", "Ping"}, {"children", Json::array({instanceOf("Pong")})}});
        Engine::Prefab::Register("Pong", Json{{"name", "Pong"}, {"children", Json::array({instanceOf("Ping")})}});
        Engine::Prefab::Register("Spawner", Json::parse(R"({"name":"Spawner",
            "components":[{"type":"SelfSpawner","prefab":"Spawner"}]})"));
        Engine::ScopedLogCapture log;
        Engine::SceneManager::RegisterSceneData("S", Json{{"objects", Json::array({instanceOf(c.prefab)})}});
        // A cycle costs only the object that would close it; the scene itself must still load.
        ASSERT_NE(Engine::SceneManager::LoadScene("S"), nullptr);
        EXPECT_EQ(Engine::World::Get().ObjectCount(), c.fromScene) << c.prefab;
        EXPECT_NE(Engine::Instantiate(Engine::Prefab::Load(c.prefab)), nullptr) << c.prefab;
        EXPECT_EQ(Engine::World::Get().ObjectCount(), c.fromScene + c.instantiated) << c.prefab;
        // One error comes from loading the scene and one from the direct Instantiate, so each
        // route reports its cycle once, whatever number of objects it built.
        EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 2) << c.prefab;
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, c.error), 2) << c.prefab;
    }
}

TEST_F(SceneDataTest, ObjectsNestedTooDeepAreCutWithOneError) {
    // Built as data, not parsed, so the document's own depth limit does not apply; prefabs nested in
    // prefabs reach such depths the same way.
    Json object = {{"name", "N"}};
    // Points at the deepest node so far. Each step adds children only below that node, so the
    // nodes above stay where they are and the pointer remains valid.
    Json* innermost = &object;
    // A thousand steps give 1001 nested objects, well past the limit of 256.
    for (int i = 0; i < 1000; ++i) {
        (*innermost)["children"] = Json::array({Json{{"name", "N"}}});
        innermost = &(*innermost)["children"][0];
    }
    Engine::ScopedLogCapture log;
    Engine::Scene* scene = LoadBeside(object);
    ASSERT_NE(scene, nullptr);
    // The outermost object and 256 levels below it make 257, and the sound object "Fine" adds one.
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 257u + 1u);
    // The remaining 744 levels give no errors of their own, because skipping one object drops
    // everything under it.
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "is nested deeper than 256 objects; it is skipped"), 1);
}

}  // namespace

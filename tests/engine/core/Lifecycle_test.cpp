// Object lifecycle, hierarchy, scenes from data and references by path.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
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

// Shared by all Probe instances, so the order of calls between different objects can be compared
// as well. Tests clear it to leave out calls they do not care about.
std::vector<std::string> g_calls;

// Records each engine callback as label.Callback. The label is read at the moment of the call, so
// changing it affects later entries only.
class Probe : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(Probe)
    std::string label = "p";
    // Both pointers are filled from paths in the scene data. A path always names an object; for a
    // component pointer such as other, the component of that type on the object is taken.
    Engine::GameObject* target = nullptr;
    Probe* other = nullptr;
    int value = 0;
    void Read(Engine::ComponentReader& r) override {
        r.Field("label", label);
        r.Field("value", value);
        r.Ref("target", target);
        r.Ref("other", other);
    }
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};
KERFUZZ_COMPONENT(Probe);

class LifecycleTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Comes after the base set-up, so calls recorded by earlier tests or during that set-up
        // are dropped.
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, CallsArriveInEngineOrderAcrossFrames) {
    auto& go = Engine::GameObject::Create("A");
    // AddComponent runs Awake and OnEnable before it returns.
    go.AddComponent<Probe>().label = "a";  // label set after Awake: the first calls say "p"
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_calls.clear();
    Engine::Loop::RunFrame(0.02f);  // exactly one fixed step
    // Start waits for the first frame and runs ahead of the fixed step, which itself comes before
    // Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    go.SetActive(false);
    Engine::Destroy(go);
    // SetActive delivers OnDisable at once, while Destroy only marks the object, so OnDestroy is
    // not there yet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable"}));
    Engine::Loop::RunFrame(0.001f);
    // The inactive object gets no Update in its last frame, and OnDisable is not sent a second
    // time.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, SetActiveReachesTheWholeSubtreeAndRespectsOwnFlags) {
    auto& root = Engine::GameObject::Create("root");
    auto& child = Engine::GameObject::Create("child");
    auto& grand = Engine::GameObject::Create("grand");
    child.transform().SetParent(&root.transform());
    grand.transform().SetParent(&child.transform());
    grand.AddComponent<Probe>().label = "g";
    g_calls.clear();

    root.SetActive(false);
    EXPECT_FALSE(grand.activeInHierarchy());
    // The object's own flag is untouched by its parent; only the combined state of the whole chain
    // changes.
    EXPECT_TRUE(grand.activeSelf());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"g.OnDisable"}));

    child.SetActive(false);  // while the root is off: nothing to deliver
    root.SetActive(true);
    EXPECT_FALSE(grand.activeInHierarchy());
    // The child's own flag is still off, so switching the root on must not reach the grandchild.
    // The single entry is the earlier OnDisable.
    EXPECT_EQ(g_calls.size(), 1u);
    child.SetActive(true);
    EXPECT_TRUE(grand.activeInHierarchy());
    EXPECT_EQ(g_calls.back(), "g.OnEnable");

    // A disabled component stays silent when its object comes back.
    grand.GetComponent<Probe>()->SetEnabled(false);
    // Drops whatever disabling the component recorded, so the list shows only what toggling the
    // root causes.
    g_calls.clear();
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    auto& go = Engine::GameObject::Create("later");
    // Must precede AddComponent, which would otherwise wake the component at once.
    go.SetActive(false);
    go.AddComponent<Probe>();
    EXPECT_TRUE(g_calls.empty());
    go.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyingDuringUpdateTakesEffectAtTheEndOfTheFrame) {
    auto& a = Engine::GameObject::Create("a");
    auto& b = Engine::GameObject::Create("b");
    a.AddComponent<Probe>().label = "a";
    b.AddComponent<Probe>().label = "b";
    // Uses up the first frame, so Start does not appear in the list below. Frames of 0.001 s are
    // also too short to reach a fixed step, hence no FixedUpdate there.
    Engine::Loop::RunFrame(0.001f);
    g_calls.clear();
    Engine::Destroy(b);
    // The request alone changes nothing yet, so the reference stays usable until the frame has
    // run.
    EXPECT_FALSE(b.IsDestroyed());
    Engine::Loop::RunFrame(0.001f);
    // b still updated in the frame it was destroyed in.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                                 "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
    auto& a = Engine::GameObject::Create("a");
    // Copied now because the object itself may not be read after it is destroyed; the world can
    // still be asked about an id.
    const uint64_t id = a.id();
    Engine::Destroy(a, 0.5f);
    Engine::Loop::RunFrames(20);  // 0.333 s
    EXPECT_TRUE(Engine::World::Get().IsAlive(id));
    // Frames are 1/60 s by default, so 40 of them make 0.667 s, past the 0.5 s delay.
    Engine::Loop::RunFrames(20);
    EXPECT_FALSE(Engine::World::Get().IsAlive(id));
}

TEST_F(LifecycleTest, WorldPoseFollowsParents) {
    auto& parent = Engine::GameObject::Create("parent");
    auto& child = Engine::GameObject::Create("child");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Engine::Euler({0, 90, 0}));
    parent.transform().SetLocalScale({2, 2, 2});
    // False keeps the local values and lets the world pose change, the opposite of the call with
    // true further down.
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), a quarter
    // turn about Y makes it (2, 0, 0), and the parent's place adds up to (12, 0, 0).
    const glm::vec3 p = child.transform().position();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(p, glm::vec3(12, 0, 0), 1e-4f))) << p.x << "," << p.y << "," << p.z;
    // Re-parenting with the world pose kept.
    child.transform().SetParent(nullptr, true);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().position(), glm::vec3(12, 0, 0), 1e-4f)));
    // With no parent left, the local scale has to take over the factor 2 that came from the
    // parent.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().localScale(), glm::vec3(2), 1e-4f)));
    // Look rotation: forward points at the target.
    child.transform().LookAt({12, 0, 5});
    // The child stands at (12, 0, 0), so a target at (12, 0, 5) lies straight along +Z.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().forward(), glm::vec3(0, 0, 1), 1e-4f)));
}

TEST_F(LifecycleTest, SceneDataBuildsObjectsResolvesPathsAndReportsFaults) {
    Engine::ScopedLogCapture log;
    // Kid refers to Other, which comes later in the data, so references can be resolved only once
    // the objects exist. The faults are an unknown component type, text where a number belongs and
    // a path that leads nowhere.
    Engine::SceneManager::RegisterSceneData("T", nlohmann::json::parse(R"({"objects":[
        {"name":"Root","position":[1,2,3],"children":[
            {"name":"Kid","tag":"Player","components":[{"type":"Probe","label":"kid","value":7,"target":"Root","other":"Other"}]}
        ]},
        {"name":"Other","active":false,"components":[{"type":"Probe","label":"other","target":"Nowhere/At/All"}]},
        {"name":"Broken","components":[{"type":"NoSuchType"},{"type":"Probe","label":"broken","value":"seven"}]}
    ]})"));
    Engine::Scene* scene = Engine::SceneManager::LoadScene("T");
    ASSERT_NE(scene, nullptr);
    // Kid is a child and does not count as a root.
    EXPECT_EQ(scene->rootCount(), 3);
    Engine::GameObject* kid = scene->Find("Root/Kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->tag(), "Player");
    auto* probe = kid->GetComponent<Probe>();
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(probe->target, scene->Find("Root"));
    EXPECT_EQ(probe->other, scene->Find("Other")->GetComponent<Probe>());
    // Kid gives no position of its own, so it sits at its parent's.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(kid->transform().position(), glm::vec3(1, 2, 3), 1e-5f)));
    // The inactive object was built but not woken.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "other.Awake"), 0);
    // One clear error per fault, naming the object and the field; the rest still works.
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "unknown component type 'NoSuchType'"), 1);
    // The fault is limited to one field: the Probe stays on the object, and its label is still
    // read.
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "'Broken', component Probe, field 'value'"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "no object at 'Nowhere/At/All'"), 1);
    // The unknown type listed first did not stop the component after it from being added.
    EXPECT_EQ(scene->Find("Broken")->GetComponent<Probe>()->label, "broken");
}

TEST_F(LifecycleTest, MissingOrMalformedSceneIsOneErrorNamingTheFile) {
    Engine::ScopedLogCapture log;
    Engine::SceneManager::SetAssetsRoot(KERFUZZ_FIXTURES_DIR "/scenes");
    // The name is given without its extension; the file looked for is the one named in the error.
    EXPECT_EQ(Engine::SceneManager::LoadScene("does_not_exist"), nullptr);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "does_not_exist.json"), 1);
    EXPECT_EQ(Engine::SceneManager::LoadScene("malformed"), nullptr);
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "malformed.json: invalid JSON"), 1);
    EXPECT_EQ(Engine::SceneManager::LoadScene("../escape"), nullptr);
    // None of the failed loads may leave a half-built scene behind.
    EXPECT_EQ(Engine::SceneManager::sceneCount(), 0);
}

TEST_F(LifecycleTest, PrefabInstancesResolveTheirOwnPathsAndTakeOverrides) {
    Engine::ScopedLogCapture log;
    Engine::SceneManager::SetAssetsRoot(KERFUZZ_FIXTURES_DIR "/scenes");
    // Overrides are keyed by component type and then by field. The instance also gets a new name
    // and sits below another object, so a path inside the prefab would fail if it were looked up
    // from the scene root.
    Engine::SceneManager::RegisterSceneData("P", nlohmann::json::parse(R"({"objects":[
        {"name":"First"},
        {"name":"Holder","children":[
            {"prefab":"TestNestedPrefab","name":"Renamed","position":[0,5,0],"overrides":{"Probe":{"value":9}}}
        ]}
    ]})"));
    Engine::Scene* scene = Engine::SceneManager::LoadScene("P");
    ASSERT_NE(scene, nullptr);
    Engine::GameObject* inst = scene->Find("Holder/Renamed");
    ASSERT_NE(inst, nullptr);
    auto* probe = inst->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 9);
    // The reference leads to the Part below this instance, even though the instance was renamed.
    EXPECT_EQ(probe->target, scene->Find("Holder/Renamed/Part"));
    EXPECT_EQ(inst->transform().position().y, 5.0f);
    // An unresolved path or a refused override would have been logged, so zero errors covers those
    // too.
    EXPECT_EQ(log->CountLevel(Engine::LogLevel::Error), 0);
}

TEST_F(LifecycleTest, AsyncLoadCompletesOnALaterFrameAndUnloadDestroysTheObjects) {
    Engine::SceneManager::RegisterSceneData("A", nlohmann::json::parse(R"({"objects":[{"name":"X",
        "components":[{"type":"Probe","label":"x"}]}]})"));
    std::vector<std::string> loaded;
    Engine::SceneManager::AddSceneLoaded([&](Engine::Scene& s) { loaded.push_back(s.name()); });
    Engine::ScopedLogCapture log;  // the log shows the sequence of scenes
    Engine::Loop::RunFrame(0.01f);
    // Requested during frame 1: it completes at the end of frame 2, never inside the request's frame.
    auto op = Engine::SceneManager::LoadSceneAsync("A");
    // Called by hand within the same frame, it must leave the load pending. Finishing here would
    // bring new objects into a frame that is already under way.
    Engine::SceneManager::ProcessPending();
    EXPECT_FALSE(op->isDone);
    Engine::Loop::RunFrame(0.01f);
    EXPECT_TRUE(op->isDone);
    // Exactly one entry, so the callback ran once for the load.
    EXPECT_EQ(loaded, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->name(), "A");
    auto un = Engine::SceneManager::UnloadSceneAsync("A");
    Engine::Loop::RunFrames(2, 0.01f);
    EXPECT_TRUE(un->isDone);
    // Unloading removes the objects and not merely the scene's entry, and the next check shows
    // that they went through OnDestroy.
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 0u);
    EXPECT_EQ(g_calls.back(), "x.OnDestroy");
    EXPECT_EQ(log->Count(Engine::LogLevel::Info, "Scene 'A' loaded"), 1);
    EXPECT_EQ(log->Count(Engine::LogLevel::Info, "Scene 'A' unloaded"), 1);
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesUnloadAndPrefabsInstantiateFresh) {
    // The value 3 differs from Probe's default of 0, so a copy that was created but not filled
    // would be caught.
    Engine::SceneManager::RegisterSceneData("A", nlohmann::json::parse(R"({"objects":[{"name":"Keep"},{"name":"Go",
        "components":[{"type":"Probe","label":"go","value":3}]}]})"));
    Engine::Scene* a = Engine::SceneManager::LoadScene("A");
    Engine::GameObject* keep = a->Find("Keep");
    // Has to happen before the unload, since it takes Keep out of the set of objects that go with
    // the scene.
    Engine::DontDestroyOnLoad(*keep);
    // The copy is a separate object made while A is loaded, and nothing protects it from the
    // unload.
    Engine::GameObject* copy = Engine::Instantiate(*a->Find("Go"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->value, 3);
    EXPECT_NE(copy, a->Find("Go"));
    Engine::SceneManager::UnloadSceneAsync("A");
    Engine::Loop::RunFrames(2);
    EXPECT_TRUE(Engine::World::Get().IsAlive(keep->id()));
    // Only Keep is left, so the copy went away together with the original.
    EXPECT_EQ(Engine::World::Get().ObjectCount(), 1u);
}

}  // namespace

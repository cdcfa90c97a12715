// Fruit cannons: the sweep between its yaw limits, the shots after the level's start, the shared pool
// of dropped fruits, and the fruits going with the level's scene.
#include <gtest/gtest.h>

#include <any>
#include <cmath>

#include "characters/MovementFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "levels/Cannon.h"
#include "levels/CannonFruit.h"

using namespace Engine;

namespace {

class CannonTest : public MovementTest {
protected:
    void Bind(Container& c) override { c.BindInstance<CannonSettings>(settings_); }

    /// A level scene with one cannon per entry of `cannons` ({name, x}), each with a muzzle looking along +z.
    static Scene* LoadLevel(const std::string& name, std::vector<std::pair<std::string, float>> cannons,
                            nlohmann::json fields = nlohmann::json::object()) {
        nlohmann::json objects = nlohmann::json::array();
        for (const auto& [cannonName, x] : cannons) {
            nlohmann::json cannon = {{"type", "Cannon"}, {"fruitSpawnPoint", "./Muzzle"}};
            cannon.update(fields);
            objects.push_back({{"name", cannonName},
                               {"position", {x, 2, 0}},
                               {"components", {cannon}},
                               {"children", {{{"name", "Muzzle"}, {"position", {0, 0.5, 1.5}}}}}});
        }
        SceneManager::RegisterSceneData(name, {{"objects", objects}});
        Scene* scene = SceneManager::LoadScene(name);
        RunFor(kFrame);  // the cannons start
        return scene;
    }
    static Cannon& Find(const std::string& name) { return *GameObject::Find(name)->GetComponent<Cannon>(); }
    static int LiveFruits() {
        int n = 0;
        for (GameObject* go : World::Get().AllObjects())
            if (go->GetComponent<CannonFruit>()) ++n;
        return n;
    }

    std::shared_ptr<CannonSettings> settings_ = std::make_shared<CannonSettings>(CannonSettings{{"FruitOrange"}});
};

TEST_F(CannonTest, SweepTurnsBackAtBothLimitsWhateverTheirSignOrTheStep) {
    struct Case {
        float min, max;   // as written in the level data
        float speed;      // radians per frame
        float lo, hi;     // the limits in [0, 360)
    };
    const Case cases[] = {
        {-30, 30, 0.01f, 330, 30},        // turns back at a truncated yaw of 330
        {10.5f, 80.25f, 0.005f, 10.5f, 80.25f},
        {-60, -10, 0.12f, 300, 350},      // both negative, steps of ~7 degrees
        {0, 90, 1.0f, 0, 90},             // the default step: 57 degrees a frame
        {400, 470, 0.02f, 40, 110},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limits " << c.min << ".." << c.max << " speed " << c.speed);
        const std::string name = "Sweep" + std::to_string(index++);
        LoadLevel(name, {{name + "Cannon", 0.0f}},
                  {{"minAngle", c.min}, {"maxAngle", c.max}, {"rotateSpeed", c.speed}, {"minSpawnPeriod", 1000.0f},
                   {"maxSpawnPeriod", 1000.0f}});
        Cannon& cannon = Find(name + "Cannon");
        const float span = std::fmod(c.hi - c.lo + 360.0f, 360.0f);
        cannon.transform().SetEulerAngles({0, c.lo + span / 2, 0});
        const float startYaw = cannon.Yaw();
        RunFor(1.0f);
        EXPECT_FLOAT_EQ(cannon.minAngle, c.lo);
        EXPECT_FLOAT_EQ(cannon.maxAngle, c.hi);
        EXPECT_FLOAT_EQ(cannon.Yaw(), startYaw);  // still until the level starts

        bus().Send(Kerfuzz::Event::StartLevel{});
        const float step = c.speed * Cannon::kRadToDeg;
        int turns = 0;
        float lowest = 1e9f, highest = -1e9f;  // yaw measured from the lower limit
        bool forward = cannon.SweepingForward();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Loop::RunFrame(kFrame);
            const float fromLo = std::fmod(cannon.Yaw() - c.lo + 540.0f, 360.0f) - 180.0f;
            lowest = std::min(lowest, fromLo);
            highest = std::max(highest, fromLo);
            if (cannon.SweepingForward() != forward) {
                forward = cannon.SweepingForward();
                ++turns;
            }
        }
        EXPECT_GE(turns, 4);
        EXPECT_GE(lowest, -step - 1.0f);
        EXPECT_LE(highest, span + step + 1.0f);
        if (c.speed <= 0.01f) {  // steps below a degree turn back on the limit's own degree
            EXPECT_NEAR(lowest, 0.0f, 1.0f);
            EXPECT_NEAR(highest, span, 1.0f);
        }
        SceneManager::UnloadSceneAsync(name);
        RunFor(2 * kFrame);
    }
}

TEST_F(CannonTest, FiresAfterTheStartWithinItsPeriodAlongTheMuzzleIntoItsOwnScene) {
    SceneManager::RegisterSceneData("Elsewhere", {{"objects", nlohmann::json::array()}});
    Scene* elsewhere = SceneManager::LoadScene("Elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    Scene* level = LoadLevel("Course", {{"Cannon", 0.0f}},
                             {{"minSpawnPeriod", 2.0f}, {"maxSpawnPeriod", 3.0f}, {"force", 12.0f}, {"rotateSpeed", 0.0f}});
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(SceneManager::GetActiveScene(), elsewhere);
    Cannon& cannon = Find("Cannon");
    std::vector<float> shots;
    bus().Subscribe<Game_PlaySound>(this, [&](Game_PlaySound& s) {
        if (std::any_cast<std::string>(s.Name) != "cannon_shot") return;
        EXPECT_EQ(s.Parrent, &cannon.gameObject());
        shots.push_back(Time::time());
    });
    RunFor(5.0f);
    EXPECT_TRUE(shots.empty());  // the countdown: nothing fired
    EXPECT_EQ(LiveFruits(), 0);

    const float start = Time::time();
    bus().Send(Kerfuzz::Event::StartLevel{});
    bus().Send(Kerfuzz::Event::StartLevel{});  // a second start does not double the stream
    while (shots.empty() && Time::time() < start + 4.0f) Loop::RunFrame(kFrame);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GE(shots[0] - start, 2.0f - kFrame);
    EXPECT_LE(shots[0] - start, 3.0f + kFrame);
    ASSERT_EQ(cannon.fruits().size(), 1u);
    CannonFruit* fruit = cannon.fruits()[0];
    EXPECT_EQ(fruit->gameObject().scene(), level);
    RunFor(2 * kFrame);
    const glm::vec3 v = fruit->Rigidbody->velocity();
    EXPECT_NEAR(v.z, 12.0f, 0.5f);
    EXPECT_NEAR(v.x, 0.0f, 0.1f);

    // Shots keep coming, each between 2 and 3 s after the one before.
    while (shots.size() < 4) Loop::RunFrame(kFrame);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 2.0f - kFrame);
        EXPECT_LE(shots[i] - shots[i - 1], 3.0f + kFrame);
    }
    EXPECT_EQ(LiveFruits(), 4);

    // A dropped fruit waits in the pool; the level's unload takes every fruit and empties the pool.
    FruitDropEvent drop{cannon.fruits()[0]};
    bus().Send(drop);
    ASSERT_EQ(Cannon::Pool().size(), 1u);
    SceneManager::UnloadSceneAsync("Course");
    RunFor(3 * kFrame);
    EXPECT_EQ(LiveFruits(), 0);
    EXPECT_TRUE(Cannon::Pool().empty());
    bus().Unsubscribe<Game_PlaySound>(this);

    // The level again (a resurrection reloads it): a fresh pool, fresh fruits, no stale pointers.
    LoadLevel("Course", {{"Cannon", 0.0f}}, {{"minSpawnPeriod", 1.0f}, {"maxSpawnPeriod", 1.0f}});
    bus().Send(Kerfuzz::Event::StartLevel{});
    RunFor(1.5f);
    EXPECT_EQ(Find("Cannon").fruits().size(), 1u);
    EXPECT_EQ(LiveFruits(), 1);
}

TEST_F(CannonTest, CannonsShareThePoolButEachKeepsItsOwnFruits) {
    LoadLevel("Course", {{"A", -5.0f}, {"B", 5.0f}}, {{"minSpawnPeriod", 1.0f}, {"maxSpawnPeriod", 1.0f}, {"rotateSpeed", 0.0f}});
    Cannon& a = Find("A");
    Cannon& b = Find("B");
    b.gameObject().SetActive(false);  // B holds fire until A's fruit is pooled
    bus().Send(Kerfuzz::Event::StartLevel{});
    RunFor(1.0f + 2 * kFrame);
    ASSERT_EQ(a.fruits().size(), 1u);
    CannonFruit* fruit = a.fruits()[0];

    FruitDropEvent drop{fruit};
    bus().Send(drop);
    EXPECT_TRUE(a.fruits().empty());
    ASSERT_EQ(Cannon::Pool().size(), 1u);
    EXPECT_FALSE(fruit->gameObject().activeSelf());

    a.gameObject().SetActive(false);  // switched off: its routines end, A fires no more
    b.gameObject().SetActive(true);
    bus().Send(Kerfuzz::Event::StartLevel{});
    RunFor(1.0f + 2 * kFrame);
    ASSERT_EQ(b.fruits().size(), 1u);
    EXPECT_EQ(b.fruits()[0], fruit);  // B fired A's pooled fruit
    EXPECT_TRUE(fruit->gameObject().activeSelf());
    EXPECT_NEAR(fruit->transform().position().x, 5.0f, 0.5f);
    EXPECT_TRUE(Cannon::Pool().empty());

    // A drop of B's fruit is B's business only.
    FruitDropEvent again{fruit};
    bus().Send(again);
    EXPECT_TRUE(b.fruits().empty());
    EXPECT_TRUE(a.fruits().empty());
    EXPECT_EQ(Cannon::Pool().size(), 1u);
}

TEST_F(CannonTest, NoFruitTemplatesLogsOnceAndFiresNothing) {
    settings_->FruitPrefabs.clear();
    ScopedLogCapture log;
    LoadLevel("Course", {{"Cannon", 0.0f}}, {{"minSpawnPeriod", 0.5f}, {"maxSpawnPeriod", 0.5f}});
    bus().Send(Kerfuzz::Event::StartLevel{});
    RunFor(3.0f);
    EXPECT_EQ(log.Sink().Count(LogLevel::Error, "no fruit templates"), 1);
    EXPECT_EQ(LiveFruits(), 0);
    EXPECT_TRUE(Find("Cannon").fruits().empty());
}

}  // namespace

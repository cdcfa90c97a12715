// What knocks a character from the real template over: a swinging beam or a fruit does, a 0.15-unit
// stair, a hop or a short drop does not (no yelp, no stagger).
#include <gtest/gtest.h>

#include <any>

#include "characters/MovementFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"
#include "levels/RotationAngleObject.h"

using namespace Engine;

namespace {

class KnockoutsTest : public MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        bus().Subscribe<Game_PlaySound>(this, [this](Game_PlaySound& s) {
            if (std::any_cast<std::string>(s.Name) == "voice") ++yelps_;
        });
    }
    void TearDown() override {
        bus().Unsubscribe<Game_PlaySound>(this);
        MovementTest::TearDown();
    }
    /// Runs `seconds` and tells whether the character was knocked over or yelped meanwhile.
    bool Hit(Movement& m, float seconds) {
        yelps_ = 0;
        bool knocked = false;
        for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
            Loop::RunFrame(kFrame);
            // A jump's own short stagger is no knockout; a hit's lasts the template's knockout time.
            knocked |= m.knockoutEndTime - Time::time() > m.jumpKnockoutDuration + 0.05f;
        }
        return knocked || yelps_ > 0;
    }
    int yelps_ = 0;
};

TEST_F(KnockoutsTest, StairsHopsAndShortDropsAreNoHits) {
    // Stairs of 0.15 up and then down, run at full speed.
    Ground();
    for (int i = 0; i < 6; ++i) {
        const float top = 0.15f * (i + 1);
        Box("Up" + std::to_string(i), {3.4f + i * 0.8f, top / 2, 0}, {0.8f, top, 8});
        Box("Down" + std::to_string(i), {14.6f - i * 0.8f, top / 2, 0}, {0.8f, top, 8});
    }
    Box("Landing", {9.0f, 0.45f, 0}, {4.0f, 0.9f, 8});
    auto& runner = Spawn({0, 0.02f, 0}, Engine::Euler({0, 90, 0}));
    StartLevel();
    runner.moveDirection = {1, 0, 0};
    bool hit = false;
    float highest = 0;
    for (int i = 0; i < 50; ++i) {
        hit |= Hit(runner, 0.1f);
        highest = std::max(highest, runner.transform().position().y);
    }
    EXPECT_FALSE(hit) << "up and down the stairs";
    EXPECT_GT(highest, 0.8f);
    EXPECT_GT(runner.transform().position().x, 16.0f);

    // A hop on the spot, and a jump down from a ledge 1.5 units high.
    runner.moveDirection = {0, 0, 0};
    RunFor(0.5f);
    runner.Jump();
    EXPECT_FALSE(Hit(runner, 2.0f)) << "hop";
    Box("Ledge", {0, 0.75f, 20}, {4, 1.5f, 4});
    auto& dropper = Spawn({0, 1.52f, 20}, Engine::Euler({0, 0, 0}));
    StartLevel(1.0f);
    dropper.moveDirection = {0, 0, 1};
    EXPECT_FALSE(Hit(dropper, 2.0f)) << "walk off";
    EXPECT_LT(dropper.transform().position().y, 0.2f);
    EXPECT_GT(dropper.transform().position().z, 23.0f);
    // Jumping down from it at a run.
    auto& jumper = Spawn({0, 1.52f, 18.5f}, Engine::Euler({0, 0, 0}));
    StartLevel(1.0f);
    jumper.moveDirection = {0, 0, 1};
    RunFor(0.2f);
    jumper.Jump();
    EXPECT_FALSE(Hit(jumper, 2.5f)) << "jump down";
    EXPECT_LT(jumper.transform().position().y, 0.2f);
}

TEST_F(KnockoutsTest, ASwingingBeamAndAFruitKnockItDown) {
    Ground();
    // A beam like the courses': a kinematic pendulum whose head sweeps across at knee height.
    auto& beam = GameObject::Create("Beam");
    beam.SetActive(false);
    beam.transform().SetPosition({0, 6.8f, 0});
    auto& body = beam.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& swing = beam.AddComponent<Kerfuzz::Level::Move::RotationAngleObject>();
    swing.StartAngle = {-65, 0, 0};
    swing.EndAngle = {65, 0, 0};
    swing.EaseFunc = Engine::Ease::InOutSine;
    swing.TimeRotation = 1.3f;
    swing.UsePhysics = true;
    auto& head = GameObject::Create("Head");
    head.transform().SetParent(&beam.transform(), false);
    head.transform().SetLocalPosition({0, -5.8f, 0});
    head.AddComponent<BoxCollider>().SetSize({1.4f, 1.4f, 2.6f});
    auto& standing = Spawn({0, 0.02f, 0});
    StartLevel(0.2f);
    beam.SetActive(true);
    EXPECT_TRUE(Hit(standing, 1.6f)) << "beam";

    // A fruit as the cannons fire them: 50 kg at 16 units per second.
    auto& target = Spawn({0, 0.02f, 30});
    StartLevel(1.0f);
    auto& fruit = Ball("Fruit", {-6, 1.0f, 30}, 0.6f, 50.0f);
    fruit.GetComponent<Rigidbody>()->SetVelocity({16, 0, 0});
    EXPECT_TRUE(Hit(target, 1.5f)) << "fruit";
}

}  // namespace

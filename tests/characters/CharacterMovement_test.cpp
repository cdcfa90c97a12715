// Character movement through the real physics world: walking, turning, jumping, diving, falling over
// and getting up, knockouts, platforms, stuns and the ground probe.
#include <gtest/gtest.h>

#include "characters/MovementFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "levels/MovePlatform.h"
#include "levels/RotatingPlatform.h"

using namespace Engine;
using Kerfuzz::Character::CharacterMovement;
using Kerfuzz::Character::StunCharacters;

namespace {

class CharacterMovementTest : public MovementTest {};

float Heading(const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

TEST_F(CharacterMovementTest, TheTemplateStandsStillUntilTheLevelStartsThenStandsOnTheGround) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    EXPECT_TRUE(m.rb->isKinematic());
    m.moveDirection = {1, 0, 0};
    RunFor(0.5f);
    EXPECT_NEAR(m.transform().position().x, 0.0f, 1e-4f);  // kinematic: steering has nothing to move
    m.moveDirection = {0, 0, 0};
    StartLevel(1.0f);
    EXPECT_FALSE(m.rb->isKinematic());
    EXPECT_TRUE(m.IsGrounded());
    EXPECT_TRUE(m.IsStanding());
    EXPECT_NEAR(m.transform().position().y, 0.0f, 0.03f);
    EXPECT_LT(glm::length(m.rb->velocity()), 0.05f);
    EXPECT_EQ(m.spherecastHitInfo.collider->gameObject().name(), "Ground");
}

TEST_F(CharacterMovementTest, WalksAtTheStickSpeedAndTurnsToFaceWhereItGoes) {
    struct Case {
        glm::vec3 stick;
        float speed;  // share of maxSpeed
        const char* animation;
    };
    const Case cases[] = {
        {{1, 0, 0}, 1.0f, "Run"},    {{3, 0, 4}, 1.0f, "Run"},       // longer than 1: cut to 1
        {{0, 0, 0.5f}, 0.5f, "Run"}, {{0, 0, -0.3f}, 0.3f, "Run"},  // exactly 0.3 runs
        {{0.2f, 0, 0}, 0.2f, "Walk"}, {{-0.1f, 0, 0}, 0.1f, "Walk"},  // exactly 0.1 walks
        {{0, 0, 0.05f}, 0.05f, "Idle"},
    };
    Ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y << "," << c.stick.z);
        auto& m = Spawn({0, 0.02f, 0}, Euler({0, 180, 0}));
        auto& animator = Animate(m);
        StartLevel();
        m.moveDirection = c.stick;
        RunFor(1.5f);
        const glm::vec3 dir = glm::normalize(Planar(c.stick));
        const glm::vec3 v = m.rb->velocity();
        EXPECT_NEAR(glm::length(Planar(v)), c.speed * m.maxSpeed, 0.02f * m.maxSpeed);
        EXPECT_GT(glm::dot(glm::normalize(Planar(v)), dir), 0.999f);
        EXPECT_GT(glm::dot(m.transform().forward(), dir), 0.99f);  // turned from facing -z, even at 0.05
        EXPECT_TRUE(m.IsStanding());
        EXPECT_EQ(Shown(animator), c.animation);
        Engine::Destroy(m.gameObject());
        RunFor(kFrame);
    }
}

TEST_F(CharacterMovementTest, AStickTooShortToTurnKeepsTheFacing) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0}, Euler({0, 30, 0}));
    StartLevel();
    m.moveDirection = {0.03f, 0, 0};  // squared length 0.0009: below the turning limit
    RunFor(1.0f);
    EXPECT_NEAR(Heading(m.transform()), 30.0f, 0.5f);
    m.moveDirection = {0.0f, 0, -1};
    RunFor(0.1f);
    const float early = Heading(m.transform());
    RunFor(0.6f);
    EXPECT_GT(std::abs(early - 30.0f), 20.0f);  // swinging round at 12/s
    EXPECT_NEAR(std::abs(Heading(m.transform())), 180.0f, 2.0f);
}

TEST_F(CharacterMovementTest, JumpsOnlyFromTheGroundAndLandsAgain) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    auto& animator = Animate(m);
    StartLevel();
    m.Jump();
    EXPECT_TRUE(m.IsInJump());
    EXPECT_FALSE(m.IsGrounded());
    EXPECT_NEAR(m.rb->velocity().y, m.jumpVelocity.y, 0.05f);
    float top = 0;
    for (int i = 0; i < 90 && m.IsInJump(); ++i) {
        RunFor(kFrame);
        top = std::max(top, m.transform().position().y);
        // Near the ground the probe still finds it and idle keeps being asked for; clear of it, the
        // loop shows (a one-off start request ranks below the idle already asked for).
        if (i >= 8 && i < 40) {
            EXPECT_EQ(Shown(animator), "JumpLoop") << i;
        }
    }
    const float expected = m.jumpVelocity.y * m.jumpVelocity.y / (2 * 9.81f);
    EXPECT_NEAR(top, expected, 0.15f * expected);
    EXPECT_FALSE(m.IsInJump());  // the landing contact ended the jump
    RunFor(0.3f);
    EXPECT_NEAR(m.transform().position().y, 0.0f, 0.03f);

    // In the air without a jump of its own (walked off, thrown): pressing does nothing.
    m.rb->SetPosition({0, 6, 0});
    RunFor(0.1f);
    ASSERT_FALSE(m.IsGrounded());
    m.Jump();
    EXPECT_FALSE(m.IsInJump());
    EXPECT_FALSE(m.IsDashing());
}

TEST_F(CharacterMovementTest, ASecondPressInTheAirDivesForwardReplacingTheVerticalSpeed) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0}, Euler({0, 90, 0}));
    StartLevel();
    m.Jump();
    RunFor(0.05f);
    m.Jump();  // inside the steering lock of the jump: ignored
    EXPECT_TRUE(m.IsInJump());
    EXPECT_FALSE(m.IsDashing());
    RunFor(0.1f);
    const glm::vec3 before = m.rb->velocity();
    ASSERT_GT(before.y, 1.0f);
    m.Jump();
    EXPECT_TRUE(m.IsDashing());
    EXPECT_FALSE(m.IsInJump());
    const glm::vec3 v = m.rb->velocity();
    EXPECT_NEAR(v.x, m.dashSpeed, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);  // the rise is gone: the dive starts level
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    m.Jump();  // pressing again during the dive does nothing
    EXPECT_NEAR(m.rb->velocity().x, m.dashSpeed, 1e-3f);
    RunFor(0.1f);
    EXPECT_LT(m.rb->velocity().y, -0.5f);  // gravity acts from there
    EXPECT_LT(glm::dot(m.transform().forward(), glm::vec3(0, 1, 0)), -0.3f);  // pitching face down
    RunFor(1.5f);
    EXPECT_FALSE(m.IsDashing());
}

TEST_F(CharacterMovementTest, FallsOverAndGetsBackUp) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    auto& animator = Animate(m);
    StartLevel();
    // Knocked flat: lying on its side a little above the ground.
    m.rb->SetPosition({0, 0.45f, 0});
    m.rb->SetRotation(Euler({0, 0, 90}));
    m.moveDirection = {1, 0, 0};
    RunFor(0.1f);
    EXPECT_FALSE(m.IsStanding());
    EXPECT_EQ(Shown(animator), "Fallen");
    bool up = false;
    for (int i = 0; i < 60 * 5 && !up; ++i) {
        RunFor(kFrame);
        up = m.IsStanding() && m.IsGrounded();
    }
    EXPECT_TRUE(up);
    RunFor(1.5f);
    EXPECT_TRUE(m.IsStanding());
    EXPECT_GT(glm::dot(m.transform().up(), glm::vec3(0, 1, 0)), 0.98f);
    EXPECT_GT(m.rb->velocity().x, 0.9f * m.maxSpeed);  // and off it goes again
}

TEST_F(CharacterMovementTest, AContactKnocksOutOnlyAboveTheThreshold) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    StartLevel();
    auto hit = [&](float k) {
        Collision c;
        c.impulse = glm::vec3(0, 0, -k * m.rb->mass());
        m.OnCollisionEnter(c);
    };
    const float now = Time::time();
    hit(m.knockoutThreshold);
    EXPECT_LE(m.knockoutEndTime, now);
    hit(m.knockoutThreshold * 1.001f);
    EXPECT_FLOAT_EQ(m.knockoutEndTime, now + m.knockoutDuration);
    RunFor(0.3f);
    const float end = m.knockoutEndTime;
    m.Stun();  // a later knock never shortens the window, it may only lengthen it
    EXPECT_GE(m.knockoutEndTime, end);
    EXPECT_FLOAT_EQ(m.knockoutEndTime, std::max(end, Time::time() + m.knockoutDuration));

    // While knocked out the stick does nothing.
    RunFor(0.1f);
    m.moveDirection = {1, 0, 0};
    RunFor(0.2f);
    ASSERT_LT(Time::time(), m.knockoutEndTime);
    EXPECT_LT(glm::length(Planar(m.rb->velocity())), 0.5f);
    RunFor(1.0f);
    EXPECT_GT(m.rb->velocity().x, 0.9f * m.maxSpeed);
}

TEST_F(CharacterMovementTest, LandingHardKnocksOutLandingSoftDoesNot) {
    struct Case {
        float height;
        bool knockedOut;
    };
    // Impact speed sqrt(2 g h): 1 m gives 4.4 units/s, 6 m gives 10.8 against a threshold of 8.
    for (const Case& c : {Case{1.0f, false}, Case{6.0f, true}}) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        Ground();
        auto& m = Spawn({0, c.height, 0});
        StartLevel(0.0f);
        bool knocked = false;
        for (int i = 0; i < 90; ++i) {
            RunFor(kFrame);
            knocked = knocked || Time::time() < m.knockoutEndTime;
        }
        EXPECT_EQ(knocked, c.knockedOut);
    }
}

TEST_F(CharacterMovementTest, RidesATurntableAtThePlatformsPointVelocity) {
    Ground();
    auto& table = Box("Turntable", {0, 0.25f, 0}, {8, 0.5f, 8});
    auto& spin = table.AddComponent<RotatingPlatform>();
    spin.angularVelocity = {0, 90, 0};
    auto& m = Spawn({2, 0.52f, 0});
    StartLevel(0.5f);
    ASSERT_TRUE(m.IsGrounded());
    EXPECT_TRUE(m.OnMovedPlatform());
    const glm::vec3 expected = spin.GetPointVelocity(m.transform().position());
    EXPECT_NEAR(glm::length(expected), 3.14f, 0.05f);
    EXPECT_NEAR(glm::length(m.rb->velocity() - expected), 0.0f, 0.1f);
    // Carried round: a quarter turn takes about a second, staying about 2 units out.
    const float a0 = std::atan2(m.transform().position().z, m.transform().position().x);
    RunFor(1.0f);
    const glm::vec3 p = m.transform().position();
    float turned = glm::degrees(a0 - std::atan2(p.z, p.x));
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, 90.0f, 12.0f);
    EXPECT_NEAR(glm::length(Planar(p)), 2.0f, 0.35f);
}

TEST_F(CharacterMovementTest, RidesAConveyorAndIsEasedAlongWhileKnockedOut) {
    Ground();
    auto& belt = Box("Belt", {0, 0.1f, 0}, {4, 0.2f, 20});
    auto& carrier = belt.AddComponent<MovePlatform>();
    carrier.moveVelocity = {0, 0, 6};
    auto& m = Spawn({0, 0.22f, -5});
    StartLevel(0.5f);
    ASSERT_TRUE(m.OnMovedPlatform());
    EXPECT_NEAR(m.rb->velocity().z, 0.1f, 1e-3f);
    EXPECT_NEAR(m.rb->velocity().x, 0.0f, 1e-3f);

    carrier.moveVelocity = {0, 0, 300};  // 5 units/s
    m.Stun();
    ASSERT_LT(Time::time(), m.knockoutEndTime);
    RunFor(kFrame);
    EXPECT_NEAR(m.rb->velocity().z, 0.1f + 12.0f * kFrame, 0.02f);  // the same budget as steering
    RunFor(1.5f);  // the belt's pull may tip it over meanwhile; upright again, it rides along
    EXPECT_TRUE(m.IsStanding());
    EXPECT_NEAR(m.rb->velocity().z, 5.0f, 0.01f);
}

TEST_F(CharacterMovementTest, StunsReachCharactersWithinTheRadiusBetweenStartAndFinish) {
    Ground();
    auto& near = Spawn({2, 0.02f, 0});
    auto& edge = Spawn({0, 0.02f, 3});
    auto& far = Spawn({-3.5f, 0.02f, 0});
    RunFor(0.2f);
    bus().Send(StunCharacters{{0, 0, 0}, 3.0f});  // before the level starts: nobody listens
    EXPECT_EQ(near.knockoutEndTime, 0.0f);
    StartLevel();

    const float now = Time::time();
    bus().Send(StunCharacters{{0, 0, 0}, 3.0f});
    EXPECT_FLOAT_EQ(near.knockoutEndTime, now + near.knockoutDuration);
    EXPECT_FLOAT_EQ(edge.knockoutEndTime, now + edge.knockoutDuration);  // exactly at the radius counts
    EXPECT_LT(far.knockoutEndTime, now);
    EXPECT_GT(near.rb->velocity().x, 1.5f);  // thrown away from the centre and up
    EXPECT_GT(near.rb->velocity().y, 1.0f);
    EXPECT_LT(glm::length(far.rb->velocity()), 0.1f);

    RunFor(2.0f);
    bus().Send(Kerfuzz::Event::FinishLevel{});
    const float later = Time::time();
    bus().Send(StunCharacters{{0, 0, 0}, 10.0f});
    EXPECT_LT(far.knockoutEndTime, later);
}

TEST_F(CharacterMovementTest, EmotionPlaysWhenIdleAndTheStickStopsIt) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    auto& animator = Animate(m);
    StartLevel();
    m.Emotion();
    RunFor(kFrame);
    EXPECT_EQ(Shown(animator), "Emotion");
    RunFor(1.5f);
    EXPECT_EQ(Shown(animator), "Emotion");
    RunFor(0.7f);  // the emotion clip lasts 2 s
    EXPECT_EQ(Shown(animator), "Idle");

    m.moveDirection = {0.2f, 0, 0};
    RunFor(0.3f);
    m.Emotion();  // accepted while walking...
    EXPECT_EQ(Shown(animator), "Emotion");
    RunFor(kFrame * 2);
    EXPECT_EQ(Shown(animator), "Walk");  // ...but the stick stops it at once

    m.moveDirection = {0, 0, 0};
    RunFor(0.3f);
    m.Jump();
    m.Emotion();  // not while jumping
    RunFor(kFrame);
    EXPECT_NE(Shown(animator), "Emotion");
}

TEST_F(CharacterMovementTest, AFrozenGameMovesNothing) {
    Ground();
    auto& m = Spawn({0, 0.02f, 0});
    StartLevel();
    m.moveDirection = {1, 0, 0};
    Time::SetTimeScale(0);
    const glm::quat facing = m.transform().rotation();
    RunFor(0.5f);
    EXPECT_EQ(m.rb->velocity().x, 0.0f);
    EXPECT_EQ(m.transform().rotation(), facing);
    Time::SetTimeScale(1);
    RunFor(0.5f);
    EXPECT_GT(m.rb->velocity().x, 1.0f);
}

TEST_F(CharacterMovementTest, TheProbeSeesGroundBelowTheFeetButNotTheCharacterItself) {
    EXPECT_TRUE(system().characters().empty());
    RunFor(kFrame);  // nothing to probe: nothing happens
    auto& ground = Ground();
    auto& m = Spawn({0, 0.02f, 0});
    auto& other = Spawn({0.3f, 2.5f, 0});  // hovering right above, still kinematic
    ASSERT_EQ(system().characters().size(), 2u);
    RunFor(kFrame);
    EXPECT_TRUE(m.IsGrounded());
    EXPECT_EQ(m.spherecastHitInfo.collider, ground.GetComponent<Collider>());
    EXPECT_NEAR(m.spherecastHitInfo.normal.y, 1.0f, 1e-3f);
    EXPECT_TRUE(other.IsGrounded() == false);  // 2.5 up: out of reach (0.6 x height below the middle)

    ground.SetLayer(LayerMask::kIgnoreRaycastLayer);
    RunFor(kFrame);
    EXPECT_FALSE(m.IsGrounded());
    EXPECT_EQ(m.spherecastHitInfo.normal, glm::vec3(0));
    ground.SetLayer(0);
    Engine::Destroy(other.gameObject());
    RunFor(kFrame);
    EXPECT_EQ(system().characters().size(), 1u);
    EXPECT_TRUE(m.IsGrounded());
}

TEST_F(CharacterMovementTest, AMissingBodyIsOneClearErrorAndTheRestKeepsWorking) {
    Ground();
    ScopedLogCapture log;
    auto& broken = GameObject::Create("Broken");
    broken.SetActive(false);
    auto& bm = broken.AddComponent<CharacterMovement>();
    bm.Inject(*container_);
    broken.SetActive(true);
    auto& m = Spawn({0, 0.02f, 0});
    StartLevel();
    m.moveDirection = {1, 0, 0};
    bm.moveDirection = {1, 0, 0};
    bm.Jump();
    bm.Emotion();
    RunFor(0.5f);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Broken"));
    EXPECT_GT(m.rb->velocity().x, 1.0f);
}

}  // namespace

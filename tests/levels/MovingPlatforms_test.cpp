// Movers and carrying platforms, played through the frame loop with tweens and physics.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/tween/Tweens.h"
#include "levels/MovePlatform.h"
#include "levels/MovePoints.h"
#include "levels/RotatingPlatform.h"
#include "levels/RotationAngleObject.h"
#include "levels/RotationObject.h"

using namespace Engine;
using namespace Kerfuzz::Level::Move;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Adds tweens to the physics fixture: installed once the base is up, and cleared before the base
// goes down.
class MovingPlatformsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Tweens::Install();
    }
    void TearDown() override {
        Tweens::Clear();
        PhysicsTest::TearDown();
    }
    // Rounds to the nearest frame count, so 0.9 s is 54 frames even if the float division lands
    // just under it.
    static void RunFor(float seconds) { Loop::RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
};

// Game times at which the mover sets off from its start point.
std::vector<float> Departures(Transform& t, float seconds) {
    // Works only for a mover whose start point is the local origin. The mover counts as at the
    // start to begin with, so the first departure is listed too, and each one is stamped at the
    // first frame that finds it away.
    std::vector<float> out;
    bool atStart = true;
    for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
        Loop::RunFrame(kFrame);
        const bool now = glm::length(t.localPosition()) < 1e-4f;
        if (atStart && !now) out.push_back(Time::time());
        atStart = now;
    }
    return out;
}

TEST_F(MovingPlatformsTest, MovePointsLoopsThereAndBackWithItsPauses) {
    struct Case {
        bool idle;
        bool random;
        float loop;
    };
    // With Time 2 and TimePause 1 the plain loop comes to 2 + 2 + 1 = 5 s. IntervalIdle adds 0.65
    // s, and a random pause of 0.5 s in place of the 1 s one gives 5.15 s.
    for (const Case& c : {Case{true, false, 5.65f}, Case{false, false, 5.0f}, Case{true, true, 5.15f}}) {
        SCOPED_TRACE(testing::Message() << "idle " << c.idle << " random " << c.random);
        auto& go = GameObject::Create("Mover");
        auto& mover = go.AddComponent<MovePoints>();
        // The fields are set while the object is off, so the run that begins on enabling sees all
        // of them.
        go.SetActive(false);
        mover.StartPoint = {0, 0, 0};
        mover.EndPoint = {0, 0, 4};
        mover.Time = 2;
        mover.TimePause = 1;
        mover.IsRandomPause = c.random;
        // Equal bounds leave the random pause a single possible value, which keeps the loop length
        // predictable.
        mover.MinTimePause = mover.MaxTimePause = 0.5f;
        mover.IntervalIdle = c.idle;
        go.SetActive(true);
        const auto departures = Departures(go.transform(), 12.5f);
        ASSERT_GE(departures.size(), 2u);
        // Departures are only seen at frame ends, so the gap between two can be a frame off; the
        // sequence's own duration is then held to a much tighter bound.
        EXPECT_NEAR(departures[1] - departures[0], c.loop, 1.5f * kFrame);
        EXPECT_NEAR(mover.sequence().Duration(false), c.loop, 1e-4f);
        Engine::Destroy(go);
        Loop::RunFrame(kFrame);
    }
}

TEST_F(MovingPlatformsTest, MovePointsRestartsFromItsStartAfterTheDelayWhenEnabledAgain) {
    auto& go = GameObject::Create("Mover");
    auto& mover = go.AddComponent<MovePoints>();
    go.SetActive(false);
    mover.StartPoint = {1, 0, 0};
    mover.EndPoint = {5, 0, 0};
    mover.Time = 2;
    mover.TimeExpectations = 1;
    go.SetActive(true);
    // Covers the 1 s delay and about half of the 2 s leg.
    RunFor(2.0f);
    ASSERT_GT(go.transform().localPosition().x, 1.5f);  // under way

    go.SetActive(false);
    go.SetActive(true);
    // No frame has run since the enable, so the enable itself must have put the mover back.
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(1, 0, 0));
    RunFor(0.9f);
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(1, 0, 0));  // the old run is gone, the new one waits
    // Now 1.4 s after the enable, 0.4 s past the delay.
    RunFor(0.5f);
    EXPECT_GT(go.transform().localPosition().x, 1.01f);

    // Switched off while still waiting to start: nothing moves while it is off, and the next
    // enable waits its full delay again.
    go.SetActive(false);
    go.SetActive(true);
    RunFor(0.5f);
    go.SetActive(false);
    // Long enough to outlast the half second of delay that was left, had it kept running while the
    // object was off.
    RunFor(2.0f);
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(1, 0, 0));
    go.SetActive(true);
    // A delay that merely resumed would end after 0.5 s and the mover would have left by now.
    RunFor(0.9f);
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(1, 0, 0));
}

TEST_F(MovingPlatformsTest, RotationAngleObjectSwingsTheTransformOrTheBody) {
    struct Case {
        bool physics;
        bool hasBody;
        bool error;
    };
    // The last case asks for physics without a body: it must log one error and still swing,
    // through the transform.
    for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "physics " << c.physics << " body " << c.hasBody);
        // A new capture for each case, so the count below holds this case's errors only.
        ScopedLogCapture log;
        auto& go = Box("Beam", {0, 3, 0}, {4, 0.3f, 0.3f});
        if (c.hasBody) go.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& swing = go.AddComponent<RotationAngleObject>();
        go.SetActive(false);
        swing.StartAngle = {0, 0, -45};
        swing.EndAngle = {0, 0, 45};
        swing.TimeRotation = 1;
        swing.EaseFunc = Ease::Linear;
        swing.UsePhysics = c.physics;
        go.SetActive(true);
        EXPECT_EQ(log->Count(LogLevel::Error, "Rigidbody isn't find for Physics mode!!!"), c.error ? 1 : 0);
        // The angle about z, read from where the beam's own x axis points: at 45 degrees that axis
        // is about (0.71, 0.71), and atan2 gives 45 back.
        auto roll = [&] {
            const glm::vec3 right = go.transform().rotation() * glm::vec3(1, 0, 0);
            return glm::degrees(std::atan2(right.y, right.x));
        };
        EXPECT_NEAR(roll(), -45.0f, 0.5f);
        // Linear from -45 to 45 in 1 s is 90 degrees per second, so half a second in the beam is
        // level. A frame is 1.5 degrees, so the tolerance of 4 allows over two frames of lag.
        RunFor(0.5f);
        EXPECT_NEAR(roll(), 0.0f, 4.0f);
        RunFor(0.5f);
        EXPECT_NEAR(roll(), 45.0f, 4.0f);
        // TimeRotation is the time of one way; the swing back takes another second.
        RunFor(1.0f);
        EXPECT_NEAR(roll(), -45.0f, 4.0f);
        if (c.hasBody) {
            EXPECT_EQ(go.GetComponent<Rigidbody>()->rotation(), go.transform().rotation());
        }
        Engine::Destroy(go);
        Loop::RunFrame(kFrame);
    }
}

TEST_F(MovingPlatformsTest, RotationObjectSpinsItsBodyAfterItsDelay) {
    auto& go = Box("Spinner", {0, 1, 0}, {4, 0.3f, 0.3f});
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    auto& spin = go.AddComponent<RotationObject>();
    go.SetActive(false);
    spin.SetVectorRotation({0, 2, 0});
    spin.Speed = 90;
    spin.TimeExpectations = 0.5f;
    // The setter normalises the axis, so its length does not change the rate that Speed sets.
    EXPECT_EQ(spin.VectorRotation(), glm::vec3(0, 1, 0));
    go.SetActive(true);
    RunFor(0.45f);
    EXPECT_EQ(go.transform().rotation(), glm::quat(1, 0, 0, 0));
    // 1.5 s in all, less the 0.5 s delay, leaves 1 s at 90 degrees per second.
    RunFor(1.05f);
    const glm::vec3 fwd = go.transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), 90.0f, 3.0f);
    EXPECT_NEAR(rb.angularVelocity().y, glm::radians(90.0f), 1e-3f);  // a physics move, seen by what it hits

    go.SetActive(false);
    go.SetActive(true);  // waits its delay again
    const glm::quat before = go.transform().rotation();
    RunFor(0.4f);
    EXPECT_EQ(go.transform().rotation(), before);
}

TEST_F(MovingPlatformsTest, ATurntableCarriesPointsAtItsTangentialSpeed) {
    auto& go = Box("Turntable", {3, 0, -1}, {6, 0.5f, 6});
    auto& table = go.AddComponent<RotatingPlatform>();
    table.angularVelocity = {0, 90, 0};
    Loop::RunFrame(kFrame);
    // Two units from the axis at 90 degrees per second: 2 * pi / 2 = 3.14 units per second. The
    // height runs along the axis and adds nothing.
    const glm::vec3 point = go.transform().position() + glm::vec3(2, 0.25f, 0);
    const glm::vec3 v = table.GetPointVelocity(point);
    EXPECT_NEAR(glm::length(v), 3.14f, 0.01f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), glm::vec3(0, 0, -1)), 1.0f, 1e-3f);  // turning left-handed about +y
    // The frame already run is taken off, so the table has turned for exactly one second.
    RunFor(1.0f - kFrame);
    EXPECT_NEAR(glm::degrees(std::atan2(go.transform().forward().x, go.transform().forward().z)), 90.0f, 0.5f);

    // With time stopped the table carries nothing along, whatever its angular velocity says.
    Time::SetTimeScale(0);
    Loop::RunFrame(kFrame);
    EXPECT_EQ(table.GetPointVelocity(point), glm::vec3(0));
    Time::SetTimeScale(1);
}

TEST_F(MovingPlatformsTest, ABeltCarriesEveryPointAlikeAndScrollsItsTexture) {
    auto& go = Box("Belt", {0, 0, 0}, {2, 0.2f, 10});
    auto& renderer = go.AddComponent<MeshRenderer>();
    auto& belt = go.AddComponent<MovePlatform>();
    belt.moveVelocity = {0, 0, 6};
    belt.meshRenderer = &renderer;
    // The last point lies far off the belt: position plays no part in the result.
    for (const glm::vec3& p : {glm::vec3(0, 0.1f, 0), glm::vec3(0.9f, 0.1f, 4.5f), glm::vec3(-50, 3, 7)}) {
        const glm::vec3 v = belt.GetPointVelocity(p);
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        // The value is a distance per frame, 6 / 60 = 0.1, where the turntable above gives units
        // per second.
        EXPECT_FLOAT_EQ(v.z, 0.1f);
    }
    RunFor(1.0f);
    EXPECT_NEAR(belt.offset, -0.6f, 1e-4f);
    MaterialPropertyBlock block;
    renderer.GetPropertyBlock(block);
    const glm::vec4 st = block.GetVector("_MainTex_ST");
    // The first two components are the tiling, which stays at 1, and the last two the offset, of
    // which only the second scrolls.
    EXPECT_EQ(glm::vec3(st), glm::vec3(1, 1, 0));
    EXPECT_NEAR(st.w, -0.6f, 1e-4f);
}

}  // namespace

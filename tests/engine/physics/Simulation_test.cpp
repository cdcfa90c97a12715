// The simulation as components see it: gravity, resting contacts, forces, triggers and contact
// callbacks, the layer matrix, switching objects off and on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsFixture.h"

using namespace Engine;

namespace {

// Takes its set-up and tear-down from PhysicsTest. Tests that loop over cases call both by hand to
// get a fresh world for each case. A step is 0.02 s in the figures used here, so Steps(50) is one
// second.
class SimulationTest : public PhysicsTest {};

TEST_F(SimulationTest, BodiesFallUnderTheGravitySettingAndFollowItsChanges) {
    auto& ball = Ball("Ball", {0, 50, 0}, 0.5f, 1.0f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    Steps(50);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.01f);
    // Half of 9.81 is the exact fall after one second. Stepping with each step's new speed gives
    // 9.81 * 0.0004 * 1275 = 5.00 instead of 4.905, which the tolerance covers.
    EXPECT_NEAR(ball.transform().position().y, 50.0f - 0.5f * 9.81f, 0.15f);  // transform follows the body

    PhysicsSettings::SetGravity({0, 0, 0});  // the game switches gravity off while levels load
    const float vy = rb.velocity().y;
    Steps(10);
    // Without gravity the body keeps its speed: the change stops the acceleration, not the motion.
    EXPECT_FLOAT_EQ(rb.velocity().y, vy);

    // The body now ignores gravity, so the new and stronger setting must leave its speed alone.
    rb.SetUseGravity(false);
    PhysicsSettings::SetGravity({0, -20, 0});
    Steps(10);
    EXPECT_FLOAT_EQ(rb.velocity().y, vy);
}

TEST_F(SimulationTest, ABodyComesToRestOnTheGroundAndTheContactCarriesItsImpulse) {
    auto& ground = Ground();
    auto& groundLog = ground.AddComponent<PhysicsRecorder>();
    auto& ball = Ball("Ball", {0, 3, 0}, 0.5f, 2.0f);
    auto& log = ball.AddComponent<PhysicsRecorder>();
    // The ball falls 2.5 units in about 0.71 s, or 36 steps. The remaining 64 or so are spent in
    // contact, which is why more than 50 stays are expected.
    Steps(100);

    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    ASSERT_EQ(log.Count("collision enter", "Ground"), 1);
    EXPECT_GT(log.Count("collision stay", "Ground"), 50);
    EXPECT_EQ(log.Count("collision exit"), 0);

    // Falling 2.5 units it hits at about 7 units/s; the contact stops it, so impulse / mass is that speed.
    const Collision& hit = log.First("collision enter")->collision;
    const float impact = std::sqrt(2 * 9.81f * 2.5f);
    // The ball has mass 2, so the impulse should be near 14 and dividing by the mass gives the
    // impact speed of 7.
    EXPECT_NEAR(glm::length(hit.impulse) / 2.0f, impact, 0.1f * impact);
    EXPECT_GT(hit.impulse.y, 0.0f);  // pushed up, away from the ground
    EXPECT_LT(hit.relativeVelocity.y, -0.9f * impact);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts[0].normal.y, 0.99f);
    EXPECT_EQ(hit.collider, ground.GetComponent<Collider>());
    // The ground has no Rigidbody, so the ball sees a collider but a null body. The ground's own
    // record below does name the ball's body.
    EXPECT_EQ(hit.rigidbody, nullptr);

    // The ground hears about it too, from its own side.
    ASSERT_EQ(groundLog.Count("collision enter", "Ball"), 1);
    const Collision& seen = groundLog.First("collision enter")->collision;
    // Both sides get the same contact mirrored: the impulse changes sign and the normal points the
    // other way.
    EXPECT_FLOAT_EQ(seen.impulse.y, -hit.impulse.y);
    EXPECT_LT(seen.contacts[0].normal.y, -0.99f);
    EXPECT_EQ(seen.rigidbody, ball.GetComponent<Rigidbody>());

    ball.GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
    // At 8 units/s the ball rises about 0.7 in a tenth of a second, far enough to end the contact
    // and too short a time to land again.
    Steps(5);
    EXPECT_EQ(log.Count("collision exit", "Ground"), 1);
}

// The zone spans y=4 to 6 and the ball has radius 0.25, so they overlap while the ball's centre is
// between 6.25 and 3.75. At more than 12 units/s that lasts about ten steps, enough for several
// stays.
TEST_F(SimulationTest, TriggersReportEnterStayAndExitToBothSidesAndStopNothing) {
    auto& zone = Box("Zone", {0, 5, 0}, {4, 2, 4});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    auto& zoneLog = zone.AddComponent<PhysicsRecorder>();
    auto& ball = Ball("Ball", {0, 9, 0}, 0.25f, 1.0f);
    auto& log = ball.AddComponent<PhysicsRecorder>();
    ball.GetComponent<Rigidbody>()->SetVelocity({0, -10, 0});
    Steps(60);

    EXPECT_LT(ball.transform().position().y, 0.0f);  // fell straight through
    for (const auto* l : {&zoneLog, &log}) {
        EXPECT_EQ(l->Count("trigger enter"), 1);
        EXPECT_EQ(l->Count("trigger exit"), 1);
        EXPECT_GT(l->Count("trigger stay"), 0);
        EXPECT_EQ(l->Count("collision enter"), 0);
    }
    EXPECT_EQ(zoneLog.First("trigger enter")->other, "Ball");
    EXPECT_EQ(log.First("trigger enter")->other, "Zone");
    // Stay comes only between enter and exit.
    size_t enter = 0, exit = 0;
    // Finds the places of the one enter and the one exit counted above, so that each stay can be
    // checked against them in the order they were recorded.
    for (size_t i = 0; i < log.entries.size(); ++i) {
        if (log.entries[i].what == "trigger enter") enter = i;
        if (log.entries[i].what == "trigger exit") exit = i;
    }
    for (size_t i = 0; i < log.entries.size(); ++i) {
        if (log.entries[i].what == "trigger stay") {
            EXPECT_TRUE(i > enter && i < exit);
        }
    }
}

TEST_F(SimulationTest, AComponentWithSomeHandlersGetsThemAllWhileItsNeighboursHaveNone) {
    // The world stops handing a component the notifications its type has no handler for; the ones it
    // has keep coming, for every pair, through every phase, also to a component added later.
    struct StayOnly : Engine::Component {
        int triggerStays = 0, collisionExits = 0;
        void OnTriggerStay(Engine::Collider&) override { ++triggerStays; }
        void OnCollisionExit(const Engine::Collision&) override { ++collisionExits; }
    };
    auto& zone = Box("Zone", {0, 5, 0}, {4, 2, 4});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    // A bare component beside one with handlers: finding that this one handles nothing must not
    // silence its neighbour on the same object.
    zone.AddComponent<Engine::Component>();  // handles nothing
    auto& zoneStays = zone.AddComponent<StayOnly>();
    auto& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto& ball = Ball("Ball", {0, 5, 0}, 0.25f, 1.0f);
    ball.AddComponent<Engine::Component>();
    auto& ballStays = ball.AddComponent<StayOnly>();
    // The ball starts in the middle of the zone and drops only about 0.05 in a tenth of a second,
    // so it is still inside when the early count is taken.
    Steps(5);
    const int early = zoneStays.triggerStays;
    EXPECT_GT(early, 0);
    EXPECT_EQ(ballStays.triggerStays, early);
    // Added while the overlap is going on, so it misses the enter but still has to receive the
    // exit and the ground contacts that follow.
    auto& late = ball.AddComponent<PhysicsRecorder>();
    Steps(120);  // through the zone, onto the ground, then lifted off it
    EXPECT_EQ(late.Count("trigger exit", "Zone"), 1);
    EXPECT_GT(ballStays.triggerStays, early);
    // The ball has left the zone by now. Both sides must have counted the same number of stays,
    // not merely some.
    EXPECT_EQ(ballStays.triggerStays, zoneStays.triggerStays);
    EXPECT_GT(late.Count("collision stay", "Ground"), 0);
    ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
    // At y=3 the ball is clear of the ground and, with its top at 3.25, still below the zone's
    // lower face at 4. The move therefore causes one collision exit and no new trigger stays.
    ball.transform().SetPosition({0, 3, 0});
    Steps(3);
    EXPECT_EQ(ballStays.collisionExits, 1);
    EXPECT_EQ(late.Count("collision exit", "Ground"), 1);
    (void)ground;
}

TEST_F(SimulationTest, TriggersTellTouchingFromNearlyTouchingForEveryKindOfShape) {
    // A trigger box 2 units wide at the origin; each visitor is held by a kinematic body (so nothing
    // moves) either just inside its reach or just short of it. Compound parts are told apart.
    enum class Shape { Sphere, Capsule, Box, Mesh, CompoundFarPart };
    struct Case {
        Shape shape;
        float gap;  // distance between the visitor's surface and the trigger's, negative = crossing
    };
    for (const Case& c : {Case{Shape::Sphere, -0.05f}, Case{Shape::Sphere, 0.05f}, Case{Shape::Capsule, -0.05f},
                          Case{Shape::Capsule, 0.05f}, Case{Shape::Box, -0.05f}, Case{Shape::Box, 0.05f},
                          Case{Shape::Mesh, -0.05f}, Case{Shape::Mesh, 0.05f}, Case{Shape::CompoundFarPart, -0.05f},
                          Case{Shape::CompoundFarPart, 0.05f}}) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.shape) << " gap " << c.gap);
        // The fixture runs only once per test, so each case tears down and sets up by hand. A
        // visitor left from the last case would add its own trigger entries.
        TearDown();
        SetUp();
        auto& zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
        zone.GetComponent<Collider>()->SetIsTrigger(true);
        auto& log = zone.AddComponent<PhysicsRecorder>();
        auto& visitor = GameObject::Create("Visitor");
        // The trigger's face is at x=1, so the near surface is at 0.95 or 1.05. Each shape below
        // is then shifted by its own reach, such as 0.5 for the sphere, to put its surface exactly
        // there.
        const float x = 1.0f + c.gap;  // the visitor's near surface
        switch (c.shape) {
            case Shape::Sphere:
                visitor.transform().SetPosition({x + 0.5f, 0, 0});
                visitor.AddComponent<SphereCollider>().SetRadius(0.5f);
                break;
            case Shape::Capsule: {
                // With height 2 and radius 0.3 the straight part runs from y=-0.2 to 1.2, so the
                // capsule meets the trigger with its side and not with a round end.
                visitor.transform().SetPosition({x + 0.3f, 0.5f, 0});
                auto& capsule = visitor.AddComponent<CapsuleCollider>();
                capsule.SetRadius(0.3f);
                capsule.SetHeight(2.0f);
                break;
            }
            case Shape::Box:
                visitor.transform().SetPosition({x + 0.5f, 0.3f, 0.2f});
                visitor.AddComponent<BoxCollider>().SetSize({1, 1, 1});
                break;
            case Shape::Mesh:
                // A slanted triangle whose corner points at the zone.
                visitor.transform().SetPosition({x, 0, 0});
                // The first vertex is the object's origin, so the corner lies exactly at x while
                // the other two are 2 units further away.
                visitor.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {2, 0.5f, -1}, {2, -0.5f, 1}}, {0, 1, 2});
                break;
            case Shape::CompoundFarPart: {
                // The body's own box spans x+3 to x+4, far from the trigger. The child sits 3
                // units back from the body, so its centre is at x+0.5 and its face at x.
                visitor.transform().SetPosition({x + 3.5f, 0, 0});
                visitor.AddComponent<BoxCollider>().SetSize({1, 1, 1});
                auto& part = GameObject::Create("FarPart");
                part.transform().SetParent(&visitor.transform(), false);
                part.transform().SetLocalPosition({-3.0f, 0, 0});
                part.AddComponent<BoxCollider>().SetSize({1, 1, 1});
                break;
            }
        }
        visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
        Steps(3);
        const bool touching = c.gap < 0;
        // Events name the object that holds the collider, which for the compound is the child and
        // not the object with the body.
        const char* who = c.shape == Shape::CompoundFarPart ? "FarPart" : "Visitor";
        EXPECT_EQ(log.Count("trigger enter", who), touching ? 1 : 0);
        // Three steps make one enter and then two stays: the step that reports the enter does not
        // also report a stay.
        EXPECT_EQ(log.Count("trigger stay", who), touching ? 2 : 0);
        EXPECT_EQ(log.Count("trigger enter"), touching ? 1 : 0);  // the compound's other part is far off
    }
}

TEST_F(SimulationTest, AVisitorWhollyInsideATriggerBoxIsInsideAndAnEmptyShapeNever) {
    // Deep inside a big zone (the short cut that skips the closer test), turned so that the zone's box
    // and the visitor's are not aligned; a mesh collider without triangles is inside nothing.
    enum class Shape { Sphere, Capsule, Box, Mesh, Empty };
    for (Shape shape : {Shape::Sphere, Shape::Capsule, Shape::Box, Shape::Mesh, Shape::Empty}) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape));
        TearDown();
        SetUp();
        auto& zone = Box("Zone", {0, 0, 0}, {10, 6, 10});
        zone.transform().SetRotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0)));
        zone.GetComponent<Collider>()->SetIsTrigger(true);
        auto& log = zone.AddComponent<PhysicsRecorder>();
        auto& visitor = GameObject::Create("Visitor");
        // The furthest point of any shape here is a triangle corner about 2.3 from this position.
        // That stays below the zone's half height of 3 and within its half width of 5 however the
        // visitor is turned.
        visitor.transform().SetPosition({1.0f, 0.5f, -1.0f});
        visitor.transform().SetRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0))));
        switch (shape) {
            case Shape::Sphere: visitor.AddComponent<SphereCollider>().SetRadius(0.5f); break;
            case Shape::Capsule: visitor.AddComponent<CapsuleCollider>().SetHeight(2.0f); break;
            case Shape::Box: visitor.AddComponent<BoxCollider>().SetSize({1, 2, 1}); break;
            case Shape::Mesh:
                visitor.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {2, 0.5f, -1}, {2, -0.5f, 1}}, {0, 1, 2});
                break;
            // No mesh is set, so the collider exists without a triangle and must never be
            // reported, although its position is inside the zone.
            case Shape::Empty: visitor.AddComponent<MeshCollider>(); break;
        }
        visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
        Steps(3);
        const bool inside = shape != Shape::Empty;
        EXPECT_EQ(log.Count("trigger enter", "Visitor"), inside ? 1 : 0);
        EXPECT_EQ(log.Count("trigger stay", "Visitor"), inside ? 2 : 0);
    }
}

TEST_F(SimulationTest, TheLayerMatrixDecidesWhoCollides) {
    struct Case {
        int ballLayer, groundLayer;
        bool ignore;
        bool rests;
    };
    for (const Case& c : {Case{8, 9, true, false}, Case{8, 9, false, true}, Case{8, 8, true, false}, Case{0, 9, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.ballLayer << " on " << c.groundLayer << (c.ignore ? " ignored" : ""));
        TearDown();
        SetUp();
        // Both pairs are set to collide first, so a case does not depend on what an earlier one
        // left in the matrix.
        Physics::IgnoreLayerCollision(8, 9, false);
        Physics::IgnoreLayerCollision(8, 8, false);
        // Switches the pair of layer 8 with the ground's layer and takes no notice of the ball's.
        // In the last case 8 and 9 ignore each other while the ball is on layer 0, so it still
        // rests.
        Physics::IgnoreLayerCollision(8, c.groundLayer == 8 ? 8 : 9, c.ignore);
        // Asked with the layers swapped, because an entry has to hold for both orders.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.groundLayer == 8 ? 8 : 9, 8), c.ignore);
        auto& ground = Ground();
        ground.SetLayer(c.groundLayer);
        auto& ball = Ball("Ball", {0, 2, 0}, 0.5f, 1.0f);
        ball.SetLayer(c.ballLayer);
        // A ball that lands rests at y=0.5, while one that passes through has fallen about 11
        // units in these 1.5 s. The limit of 0.4 separates the two clearly.
        Steps(75);
        EXPECT_EQ(ball.transform().position().y > 0.4f, c.rests);
    }
}

TEST_F(SimulationTest, ChangingTheMatrixOrALayerAtRunTimeTakesEffect) {
    auto& ground = Ground();
    ground.SetLayer(9);
    auto& ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
    ball.SetLayer(8);
    Steps(20);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    // Called without the last argument, which means ignore. The ball is already touching the
    // ground, so an existing contact has to be dropped too.
    Physics::IgnoreLayerCollision(8, 9);
    Steps(20);
    EXPECT_LT(ball.transform().position().y, 0.0f);  // dropped through the ground it rested on

    auto& floor = Box("Floor", {0, -5.5f, 0}, {10, 1, 10});
    floor.SetLayer(9);
    // The floor's top is at y=-5 and it shares the ignored layer 9, so the ball falls past it as
    // well.
    Steps(60);
    EXPECT_LT(ball.transform().position().y, -6.0f);
    // Puts the ball's lowest point at -4.9, just above the floor. The speed of the long fall,
    // about 15 units/s by now, is cleared next so that the ball settles instead of striking hard.
    ball.GetComponent<Rigidbody>()->SetPosition({0, -4.4f, 0});
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    ball.SetLayer(0);  // back onto a layer that collides with the floor
    Steps(40);
    EXPECT_NEAR(ball.transform().position().y, -4.5f, 0.05f);
}

TEST_F(SimulationTest, SwitchedOffObjectsLeaveTheSimulationAndComeBack) {
    Ground();
    auto& ball = Ball("Ball", {0, 20, 0}, 0.5f, 1.0f);
    auto& rb = *ball.GetComponent<Rigidbody>();
    Steps(10);
    const glm::vec3 where = ball.transform().position();
    const glm::vec3 speed = rb.velocity();

    ball.SetActive(false);
    Steps(20);
    EXPECT_EQ(ball.transform().position(), where);
    RaycastHit hit;
    // The ray goes straight down through the place where the ball hangs, so reaching the ground
    // shows that the inactive ball is out of queries too.
    ASSERT_TRUE(Physics::Raycast({0, 30, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");

    ball.SetActive(true);
    // No step has run since the ball was switched on: it has to be back in the world as soon as
    // SetActive returns.
    ASSERT_TRUE(Physics::Raycast({0, 30, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ball");
    EXPECT_EQ(rb.velocity(), speed);  // picks up where it left off
    // About 19.3 units are left to fall, which takes 1.8 of these 2 seconds. Fewer steps would
    // check the ball before it has come to rest.
    Steps(100);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);

    // Destroyed: gone from the world at the end of the frame.
    Engine::Destroy(ball);
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 30, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    // Further steps run on after the destruction, so that anything still holding the removed body
    // would be touched here.
    Steps(5);
}

TEST_F(SimulationTest, CollidersBelowABodyJoinItsShape) {
    Ground();
    auto& body = GameObject::Create("Body");
    body.transform().SetPosition({0, 5, 0});
    // The body has no collider on its own object. Its shape comes entirely from the child added
    // below, after the body already exists.
    auto& rb = body.AddComponent<Rigidbody>();
    // Keeps the body upright; without it the foot could tip over and the heights below would no
    // longer hold.
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto& foot = GameObject::Create("Foot");
    foot.transform().SetParent(&body.transform(), false);
    foot.transform().SetLocalPosition({0, -1, 0});
    foot.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    auto& bodyLog = body.AddComponent<PhysicsRecorder>();
    auto& footLog = foot.AddComponent<PhysicsRecorder>();
    Steps(150);

    // The foot is 1 unit high and rests with its centre at 0.5, and the body stays 1 above it at
    // 1.5.
    EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body.transform().position().y, 1.5f, 0.05f);
    // The centre of mass is given in the body's own space and lies at the centre of its only
    // collider, 1 below the origin.
    EXPECT_NEAR(rb.centerOfMass().y, -1.0f, 1e-4f);
    EXPECT_EQ(foot.GetComponent<Collider>()->attachedRigidbody(), &rb);
    // The body's object and the collider's object both hear about the contact.
    EXPECT_EQ(bodyLog.Count("collision enter", "Ground"), 1);
    EXPECT_EQ(footLog.Count("collision enter", "Ground"), 1);
}

TEST_F(SimulationTest, ForceModesChangeTheVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        float expected;  // speed after one step, for 10 units on a body of mass 2
    };
    // For 10 units on mass 2, a force gives 10 / 2 * 0.02 = 0.1 and an acceleration 10 * 0.02 =
    // 0.2. The other two ignore the step's length: an impulse gives 10 / 2 = 5 and a velocity
    // change the full 10.
    for (const Case& c : {Case{ForceMode::Force, 10.0f / 2 * 0.02f}, Case{ForceMode::Acceleration, 10.0f * 0.02f},
                          Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto& go = Ball("Free", {0, 0, 0}, 0.5f, 2.0f);
        auto& rb = *go.GetComponent<Rigidbody>();
        rb.SetUseGravity(false);
        Steps(1);
        rb.AddForce({10, 0, 0}, c.mode);
        // Force and Acceleration act over a step, so the speed is read after one. The torque below
        // changes the spin at once and is read without a step.
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f);
        rb.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
        EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-5f);
        // Destroyed and stepped away before the next case places another ball at the same spot,
        // where the two would push each other.
        Engine::Destroy(go);
        Steps(1);
    }
}

TEST_F(SimulationTest, ExplosionsFadeToNothingAtTheirRadius) {
    struct Case {
        glm::vec3 at;  // explosion centre, relative to the body
        float upwards;
        glm::vec3 expected;  // velocity after an impulse of 10 on mass 1 with radius 2
    };
    // The push fades linearly with distance: at 1 of radius 2 it is 10 * (1 - 0.5) = 5. In the
    // second case the strength uses the real distance of 0.5, giving 7.5, while the direction is
    // taken from a centre lowered by 0.5, hence the 45 degree split. Beyond the radius it stays
    // zero and does not turn into a pull.
    for (const Case& c : {Case{{-1, 0, 0}, 0, {5, 0, 0}}, Case{{-0.5f, 0, 0}, 0.5f, {7.5f * 0.70710678f, 7.5f * 0.70710678f, 0}},
                          Case{{-2, 0, 0}, 0, {0, 0, 0}}, Case{{-3, 0, 0}, 0, {0, 0, 0}}}) {
        SCOPED_TRACE(c.at.x);
        auto& go = Ball("Free", {0, 0, 0}, 0.5f, 1.0f);
        auto& rb = *go.GetComponent<Rigidbody>();
        rb.SetUseGravity(false);
        Steps(1);
        rb.AddExplosionForce(10, c.at, 2, c.upwards, ForceMode::Impulse);
        const glm::vec3 v = rb.velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_EQ(rb.angularVelocity(), glm::vec3(0));  // pushes without spinning
        Engine::Destroy(go);
        Steps(1);
    }
}

TEST_F(SimulationTest, ConstraintsDragAndKinematicSwitching) {
    auto& go = Ball("Free", {0, 10, 0}, 0.5f, 1.0f);
    auto& rb = *go.GetComponent<Rigidbody>();
    // The pushes below have parts along frozen and free axes. In 0.2 s the free z motion covers
    // about 1 unit, while x and the spin must stay at exactly zero.
    rb.SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    rb.AddForce({5, 0, 5}, ForceMode::VelocityChange);
    rb.AddTorque({3, 3, 3}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_FLOAT_EQ(go.transform().position().x, 0.0f);
    EXPECT_GT(go.transform().position().z, 0.5f);
    EXPECT_LT(rb.velocity().y, -1.5f);
    EXPECT_EQ(rb.angularVelocity(), glm::vec3(0));

    rb.SetIsKinematic(true);
    // One step lets the switch take hold before the position is noted. From then on neither
    // gravity nor the old speed may move the object.
    Steps(1);
    const glm::vec3 parked = go.transform().position();
    Steps(10);
    EXPECT_EQ(go.transform().position(), parked);
    rb.SetIsKinematic(false);
    Steps(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);  // starts from rest again

    // Let go and pushed in the same frame, before the world has rebuilt the body: the push counts.
    rb.SetIsKinematic(true);
    Steps(1);
    rb.SetIsKinematic(false);
    rb.AddForce({0, 4, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().y, 4.0f, 1e-4f);
    Steps(1);
    // The push of 4 survives the rebuild and loses one step of gravity, 9.81 * 0.02 = 0.196, which
    // leaves about 3.804.
    EXPECT_NEAR(rb.velocity().y, 4.0f - 9.81f * 0.02f, 1e-3f);

    rb.SetUseGravity(false);
    rb.SetDrag(1.0f);
    rb.SetVelocity({0, 0, 10});
    Steps(50);
    // Drag 1 takes 1 * 0.02 of the speed in each step, so 0.98 remains each time. After 50 steps
    // that is a factor of about 0.364, or 3.64 units/s.
    EXPECT_NEAR(rb.velocity().z, 10.0f * std::pow(0.98f, 50.0f), 0.01f);
}

TEST_F(SimulationTest, RestingBodiesFallAsleepAndWakeWhenDisturbed) {
    Ground();
    auto& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    auto& rb = *box.GetComponent<Rigidbody>();
    Steps(200);
    EXPECT_TRUE(rb.IsSleeping());
    rb.WakeUp();
    EXPECT_FALSE(rb.IsSleeping());
    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    // A body landing on a sleeper wakes it.
    Box("Drop", {0, 3, 0}, {1, 1, 1}, 5.0f);
    // The dropped box has 1.5 units to fall, about 0.55 s or 28 steps. The check comes just after
    // the landing, before both boxes can settle and fall asleep again.
    Steps(30);
    EXPECT_FALSE(rb.IsSleeping());
    rb.AddForce({0, 0, 50}, ForceMode::Impulse);  // any push wakes it too
    // The box is awake at this point, so it is put to sleep first. Otherwise the next push would
    // have nothing to wake.
    rb.Sleep();
    rb.AddForce({0, 0, 50}, ForceMode::Impulse);
    EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(SimulationTest, KinematicBodiesMovedByCodePushAndReportTheirVelocity) {
    Ground();
    auto& pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    auto& rb = pusher.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    auto& ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
    glm::vec3 target = pusher.transform().position();
    // Runs in each fixed step and moves the target by 0.1, which over 0.02 s is the 5 units/s the
    // body must report although no velocity was ever set.
    UpdateDispatcher::Add(UpdatePhase::FixedUpdate, &rb, [&] {
        target.x += 0.1f;  // 5 units/s
        rb.MovePosition(target);
    });
    Steps(40);
    EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(pusher.transform().position().x, -3.0f + 40 * 0.1f, 1e-4f);
    // The pusher ends at x=1 with its front face at 1.5, so a ball starting at 0 can only be
    // beyond 1.4 if it was pushed and not passed through.
    EXPECT_GT(ball.transform().position().x, 1.4f);  // shoved along ahead of it

    // The point speed expected below has no share of the 5 units/s slide, so this handler has to
    // take the place of the first one, registered for the same phase and owner.
    UpdateDispatcher::Add(UpdatePhase::FixedUpdate, &rb, [&] {
        rb.MoveRotation(pusher.transform().rotation() * Euler({0, 90.0f * 0.02f, 0}));
    });
    Steps(5);
    // Each step turns by 90 * 0.02 = 1.8 degrees, which is 90 degrees or about 1.571 radians per
    // second. A point 2 units from the axis then moves at about 3.142.
    EXPECT_NEAR(rb.angularVelocity().y, glm::radians(90.0f), 1e-3f);
    const glm::vec3 p = pusher.transform().position() + glm::vec3(2, 0, 0);
    EXPECT_NEAR(glm::length(rb.GetPointVelocity(p)), glm::radians(90.0f) * 2, 1e-3f);
}

TEST_F(SimulationTest, MaterialsBounceAndSlide) {
    struct Case {
        const char* name;
        PhysicMaterial ball;
        bool bounces;
        bool keepsSliding;
    };
    PhysicMaterial rubber;
    rubber.bounciness = 1.0f;
    // Maximum lets the rubber's bounce win whatever the ground's own value is. Minimum does the
    // same below for the ice's zero friction.
    rubber.bounceCombine = PhysicMaterialCombine::Maximum;
    PhysicMaterial ice;
    ice.dynamicFriction = ice.staticFriction = 0.0f;
    ice.frictionCombine = PhysicMaterialCombine::Minimum;
    for (const Case& c : {Case{"default", PhysicMaterial{}, false, false}, Case{"rubber", rubber, true, false},
                          Case{"ice", ice, false, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Ground();
        auto& ball = Box("Block", {0, 2, 0}, {1, 1, 1}, 1.0f);
        ball.GetComponent<Collider>()->SetMaterial(c.ball);
        auto& rb = *ball.GetComponent<Rigidbody>();
        // The block may not tip over, so that its centre height and its sliding speed depend on
        // the material alone.
        rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
        float highest = 0;
        bool landed = false;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            // A resting block has its centre at 0.5, so below 0.6 counts as landed. The peak is
            // taken only from then on, since otherwise the starting height of 2 would pass for a
            // bounce.
            if (ball.transform().position().y < 0.6f) landed = true;
            if (landed) highest = std::max(highest, ball.transform().position().y);
        }
        EXPECT_EQ(highest > 1.5f, c.bounces);
        // A block that is still bouncing has no steady contact, so the sliding check would say
        // nothing about its friction.
        if (c.bounces) continue;
        rb.SetVelocity({5, 0, 0});
        // After one second the ice block must have kept nearly all of its 5 units/s, while default
        // friction has to have slowed the other below 4.9.
        Steps(50);
        EXPECT_EQ(rb.velocity().x > 4.9f, c.keepsSliding);
    }
}

TEST_F(SimulationTest, SceneDataBuildsBodiesAndColliders) {
    SceneManager::RegisterSceneData("PhysicsScene", nlohmann::json::parse(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [20, 1, 20], "material": {"dynamicFriction": 0.2, "frictionCombine": 2}}]},
        {"name": "Zone", "position": [0, 5, 0], "components": [
            {"type": "SphereCollider", "radius": 1.5, "isTrigger": true}]},
        {"name": "Crate", "position": [0, 8, 0], "components": [
            {"type": "Rigidbody", "mass": 3, "drag": 0.1, "constraints": 112},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.2, "direction": 2, "center": [0, 0.1, 0]}]},
        {"name": "Ramp", "components": [
            {"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 2]}]}
    ]})"));
    ASSERT_NE(SceneManager::LoadScene("PhysicsScene"), nullptr);
    auto* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    // The number 112 in the data has to read back as the same set of flags as FreezeRotation.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    auto* capsule = crate->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->direction(), 2);
    // Looked up by the base type, which has to find the sphere and box colliders that the data
    // names by their own types.
    EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<Collider>()->isTrigger());
    EXPECT_FLOAT_EQ(GameObject::Find("Floor")->GetComponent<Collider>()->material().dynamicFriction, 0.2f);
    EXPECT_EQ(GameObject::Find("Ramp")->GetComponent<MeshCollider>()->indices().size(), 3u);
    // The crate starts at y=8, above the zone. The zone is a trigger, so the crate falls through
    // it and has 3 s to reach the floor and settle.
    Steps(150);
    // A capsule lying along z with radius 0.3 rests 0.3 above the floor (its centre 0.1 above the object).
    EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.05f);
}

}  // namespace

/*
 * Builds small navigation meshes from box colliders, queries them, and then lets agents walk them
 * frame by frame. The course helper only creates objects, so a test has to call BuildNavMesh, or
 * run a frame with building on start left on, before it queries the mesh or places an agent. Links
 * enter the mesh during a build, which is why adding or changing one is followed by another build.
 * The mesh is reached through static calls and is therefore shared state, which the fixture resets
 * around each of its tests. Agents advance only while frames run, at 1/60 s each, so frame counts
 * stand for travel time.
 */
#include <DetourCrowd.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/nav/NavFixture.h"
#include "engine/nav/NavWorld.h"

using Engine::NavMesh;
using Engine::NavMeshPath;
using Engine::NavMeshPathStatus;

// Seven extra blocks differ from a plain one in a single respect each, and one build decides which
// of them got a floor. The pads are checked too, so a build that collected nothing cannot pass.
TEST_F(NavTest, SurfaceCollectsOnlyStandableCollidersUnderItsRoot) {
    auto& surface = GapCourse();
    // Clears only bit 5, so the pads and the other blocks still pass the mask and just the block
    // moved to layer 5 drops out.
    surface.layerMask = ~(1 << 5);
    struct Case {
        const char* name;
        glm::vec3 center;
        bool underRoot;
        void (*dress)(Engine::GameObject&);
        bool walkable;
    };
    // The blocks stand 10 apart along z and are 4 deep, which leaves 6 units between neighbours. A
    // sample taken within 0.5 of one block can therefore never find the next one's floor.
    const Case cases[] = {
        {"plain", {0, 5, 20}, true, [](Engine::GameObject&) {}, true},
        {"outside the root", {0, 5, 30}, false, [](Engine::GameObject&) {}, false},
        {"trigger", {0, 5, 40}, true, [](Engine::GameObject& g) { g.GetComponent<Engine::BoxCollider>()->SetIsTrigger(true); }, false},
        {"masked layer", {0, 5, 50}, true, [](Engine::GameObject& g) { g.SetLayer(5); }, false},
        {"dynamic body", {0, 5, 60}, true, [](Engine::GameObject& g) { g.AddComponent<Engine::Rigidbody>(); }, false},
        {"kinematic body", {0, 5, 70}, true,
         [](Engine::GameObject& g) { g.AddComponent<Engine::Rigidbody>().SetIsKinematic(true); }, true},
        {"switched off", {0, 5, 80}, true, [](Engine::GameObject& g) { g.SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        auto& go = Block(c.name, c.underRoot ? &course->transform() : nullptr, c.center, {4, 1, 4});
        // Runs after Block has added the BoxCollider, because the trigger case looks that collider
        // up, and before the build, because the build reads the final state.
        c.dress(go);
    }
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_TRUE(surface.hasData());
    EXPECT_TRUE(OnMesh({-5, 0, 0}));
    // A block centred at y=5 and 1 high has its top at 5.5, so the sample point sits on the top
    // face itself.
    for (const Case& c : cases) EXPECT_EQ(OnMesh(c.center + glm::vec3(0, 0.5f, 0)), c.walkable) << c.name;
}

// Each case builds a floor with a ramp up to a deck on one side and a low step on the other, then
// asks for a path to both. Only one limit is exceeded at a time: a 30 degree ramp against a limit
// of 20, or a 0.3 step against a climb of 0.2.
TEST_F(NavTest, SlopeAndClimbSettingsDecideWhatIsReachable) {
    struct Case {
        const char* name;
        float slopeLimit, climbLimit;
        float rampDegrees, stepHeight;
        bool rampUp, stepUp;
    };
    const Case cases[] = {
        {"gentle limits", 45, 0.4f, 30, 0.3f, true, true},
        {"steep ramp", 20, 0.4f, 30, 0.3f, false, true},
        {"high step", 45, 0.2f, 15, 0.3f, true, false},
    };
    for (const Case& c : cases) {
        // The fixture resets only between tests, so the loop has to clear the previous case's
        // objects and mesh itself. Otherwise the old ramp and step would be collected or found
        // again.
        Reset();
        auto& root = Engine::GameObject::Create("Root");
        Block("Floor", &root.transform(), {0, -0.5f, 0}, {40, 1, 6});
        // A ramp along +x from (8, 0) climbing `rampDegrees`, ending on a raised deck.
        const float len = 6.0f, rad = glm::radians(c.rampDegrees);
        // For 30 degrees the 6 unit ramp rises 6 * sin 30 = 3 and covers 6 * cos 30 = 5.196 along
        // x, so it ends at x=13.196, where the deck begins.
        const float rise = len * std::sin(rad);
        auto& ramp = Block("Ramp", &root.transform(), {0, 0, 0}, {len, 0.2f, 6});
        // The position is the middle of the tilted box: half the run along x and half the rise,
        // lowered by 0.1, half the box's thickness, so that its upper face roughly meets the floor
        // and the deck.
        ramp.transform().SetPositionAndRotation({8 + len * std::cos(rad) / 2, rise / 2 - 0.1f, 0},
                                                Engine::Euler({0, 0, c.rampDegrees}));
        Block("Deck", &root.transform(), {8 + len * std::cos(rad) + 3, rise - 0.5f, 0}, {6, 1, 6});
        // A step on the -x side.
        Block("Step", &root.transform(), {-12, c.stepHeight - 0.5f, 0}, {8, 1, 6});
        auto& s = root.AddComponent<Engine::NavMeshSurface>();
        s.buildOnStart = false;
        s.settings.agentSlope = c.slopeLimit;
        s.settings.agentClimb = c.climbLimit;
        ASSERT_TRUE(s.BuildNavMesh()) << c.name;
        NavMeshPath up, step;
        // One unit beyond the deck's centre, well away from its edges, so that the answer depends
        // on the ramp and not on where the mesh was trimmed.
        const glm::vec3 deck(8 + len * std::cos(rad) + 4, rise, 0);
        // The return value is not used: an unreachable goal can still yield a partial path, so
        // only the status tells whether the deck was reached.
        NavMesh::CalculatePath({0, 0, 0}, deck, NavMesh::AllAreas, up);
        NavMesh::CalculatePath({0, 0, 0}, {-13, c.stepHeight, 0}, NavMesh::AllAreas, step);
        EXPECT_EQ(up.status == NavMeshPathStatus::PathComplete, c.rampUp) << c.name;
        EXPECT_EQ(step.status == NavMeshPathStatus::PathComplete, c.stepUp) << c.name;
    }
}

TEST_F(NavTest, SamplePositionFindsTheNearestPointWithinTheDistanceOnly) {
    ASSERT_TRUE(GapCourse().BuildNavMesh());
    Engine::NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 1.0f, 1}, hit, 1.5f));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -5, 0.01f);
    EXPECT_NEAR(hit.position.z, 1, 0.01f);
    // The point is 1 above the pad's top at y=0. The wide tolerance leaves room for the mesh lying
    // slightly off the collider's face.
    EXPECT_NEAR(hit.distance, 1.0f, 0.15f);
    // The same point with too short a reach. The result still holds the earlier success, so a miss
    // has to clear its flag.
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 1.0f, 1}, hit, 0.5f));
    EXPECT_FALSE(hit.hit);
    // In the gap: the nearest mesh is the pad's eroded edge, more than a unit away.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 1.0f));
    // The pads begin 1 unit from the origin and the mesh is drawn back further. Both pads are
    // equally near, so only the size of x is checked, not its sign.
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 2.0f));
    EXPECT_GT(std::abs(hit.position.x), 1.0f);
    // A NaN coordinate has to come back as a miss even with a generous distance.
    EXPECT_FALSE(NavMesh::SamplePosition({NAN, 0, 0}, hit, 5.0f));
}

TEST_F(NavTest, LinksJoinTheGapInTheirDirectionOnly) {
    auto& surface = GapCourse();
    ASSERT_TRUE(surface.BuildNavMesh());
    NavMeshPath path;
    // Without a link the far pad cannot be reached: the path stops at the near edge.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 0);
    // A goal beyond reach still gives a polygon count, that of the partial path.
    EXPECT_EQ(NavMesh::FindPathPolygonCount({-8, 0, 0}, {8, 0, 0}) > 0, true);

    // Both ends lie inside the gap, 0.2 short of the pads, so the build has to join them to the
    // nearby mesh on either side.
    Link({-0.8f, 0, 0}, {0.8f, 0, 0});
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_EQ(NavMesh::linkCount(), 1);
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.front().x, -8, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 8, 0.01f);
    // Stays -1 if no corner is flagged as the start of a link, which the check after the loop
    // turns into a failure before it is used as an index.
    int linkCorner = -1;
    for (size_t i = 0; i < path.corners.size(); ++i)
        if (path.IsOffMeshLinkStart(i)) linkCorner = static_cast<int>(i);
    ASSERT_GE(linkCorner, 0);
    EXPECT_LT(path.corners[static_cast<size_t>(linkCorner)].x, 0);
    // The corner after the link's start is the landing point, so the start may not be the last
    // corner. This also guards the index used next.
    ASSERT_LT(linkCorner + 1, static_cast<int>(path.corners.size()));
    EXPECT_GT(path.corners[static_cast<size_t>(linkCorner) + 1].x, 0);

    ASSERT_TRUE(NavMesh::CalculatePath({8, 0, 0}, {-8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial) << "a one-way link is not walked back";

    // Set before the rebuild, so that the new mesh takes the link in both directions.
    course->GetComponentInChildren<Engine::OffMeshLink>()->biDirectional = true;
    ASSERT_TRUE(surface.BuildNavMesh());
    ASSERT_TRUE(NavMesh::CalculatePath({8, 0, 0}, {-8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // An area mask without the jump area keeps paths off the link.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, ~(1 << Engine::OffMeshLink::kJumpArea), path));
    // The mesh still has its two-way link here, so the partial result comes from the query's mask
    // alone.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
}

TEST_F(NavTest, NothingToBuildLogsOneErrorAndLeavesNoMesh) {
    Engine::ScopedLogCapture log;
    auto& empty = Engine::GameObject::Create("Empty");
    // The surface keeps its default of building on start and has no collider beneath it, so the
    // first frame attempts a build with nothing to use.
    auto& s = empty.AddComponent<Engine::NavMeshSurface>();
    Frames(1);  // builds on start
    EXPECT_FALSE(s.hasData());
    EXPECT_FALSE(NavMesh::HasData());
    EXPECT_EQ(log->Count(Engine::LogLevel::Error, "NavMeshSurface on 'Empty'"), 1);
    NavMeshPath path;
    // Queries made while there is no mesh have to answer false, not fail.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
    Engine::NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10));
}

TEST_F(NavTest, AgentWalksToItsDestinationAtItsSpeed) {
    ASSERT_TRUE(GapCourse().BuildNavMesh());
    auto& agent = Agent({-9, 0, 0}, 3.0f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.destination(), glm::vec3(0.0f));
    // No frame has run yet: an agent created over an existing mesh joins it at once, so a
    // destination can be set straight away.
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({-2, 0, 1}));
    Frames(30);
    const float travelled = glm::length(agent.transform().position() - glm::vec3(-9, 0, 0));
    EXPECT_GT(travelled, 0.5f);
    // 30 frames are half a second, so at 3 units/s the agent can have covered at most 1.5 units,
    // plus a little slack. The lower bound of 0.5 leaves time for speeding up.
    EXPECT_LE(travelled, 3.0f * 0.5f + 0.05f);
    EXPECT_GT(glm::length(agent.desiredVelocity()), 1.0f);
    NavMeshPath corners;
    agent.GetPathCorners(corners);
    ASSERT_GE(corners.corners.size(), 2u);
    // The corner list starts where the agent is now, not where its path began, and ends at the
    // destination.
    EXPECT_NEAR(glm::length(corners.corners.front() - agent.nextPosition()), 0, 0.01f);
    EXPECT_NEAR(corners.corners.back().x, -2, 0.05f);
    // The way is about 7.07 units long, or 2.4 s at full speed. With these 4 s more the agent has
    // time to arrive and stand still.
    Frames(240);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(-2, 0, 1)), 0.3f);
    EXPECT_LT(glm::length(agent.desiredVelocity()), 0.05f);
    // A destination nowhere near the mesh is refused and the old one stays.
    EXPECT_FALSE(agent.SetDestination({50, 0, 50}));
    EXPECT_NEAR(agent.destination().x, -2, 0.05f);
}

TEST_F(NavTest, WarpMovesTheAgentAndKeepsItsDestination) {
    ASSERT_TRUE(GapCourse().BuildNavMesh());
    auto& agent = Agent({-9, 0, 0});
    ASSERT_TRUE(agent.SetDestination({-9, 0, 2}));
    // The target is 0.4 above the pad and is accepted, but the agent is put on the mesh, so its
    // height comes out near 0.
    ASSERT_TRUE(agent.Warp({-3, 0.4f, 0}));
    EXPECT_NEAR(agent.transform().position().x, -3, 0.01f);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.15f);
    EXPECT_NEAR(agent.destination().z, 2, 0.05f);
    // From the new place it is about 6.3 units to the kept destination, roughly 2 s of the 5 s
    // given. No new SetDestination is needed.
    Frames(300);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(-9, 0, 2)), 0.3f);
    // Nowhere near the mesh: the agent is off it until it is warped back.
    EXPECT_FALSE(agent.Warp({0, 20, 40}));
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.desiredVelocity(), glm::vec3(0.0f));
}

TEST_F(NavTest, AgentCrossesALinkAndReportsItWhileOnIt) {
    auto& surface = GapCourse();
    Link({-0.8f, 0, 0}, {0.8f, 0, 0});
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& agent = Agent({-4, 0, 0}, 2.0f);
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    bool sawLink = false;
    Engine::OffMeshLinkData data;
    // Stops at the first frame on the link, so that the data is read while the crossing is under
    // way. The link is about 2.8 units off, 1.4 s at this speed, and 600 frames cap the wait at 10
    // s.
    for (int i = 0; i < 600 && !sawLink; ++i) {
        Frames(1);
        if (agent.isOnOffMeshLink()) {
            sawLink = true;
            data = agent.currentOffMeshLinkData();
            // While crossing, the wanted velocity points over the gap.
            EXPECT_GT(agent.desiredVelocity().x, 1.0f);
        }
    }
    ASSERT_TRUE(sawLink);
    EXPECT_TRUE(data.valid);
    // The ends, where the link meets the mesh on either side.
    EXPECT_NEAR(data.startPos.x, -1.2f, 0.3f);
    // Both ends lie beyond the pad edges at -1 and 1, not at the 0.8 the link was given, because
    // the walkable mesh starts some way in from the edge.
    EXPECT_NEAR(data.endPos.x, 1.3f, 0.4f);
    Frames(400);
    EXPECT_FALSE(agent.isOnOffMeshLink());
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(5, 0, 0)), 0.3f);
}

TEST_F(NavTest, AgentWithoutAutoTraverseWaitsAtTheLinkUntilReleased) {
    auto& surface = GapCourse();
    Link({-0.8f, 0, 0}, {0.8f, 0, 0});
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& agent = Agent({-4, 0, 0}, 3.0f);
    agent.autoTraverseOffMeshLink = false;
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    // The agent needs about one second to reach the link, so by the end of these four it has been
    // waiting for a while and its velocity must be exactly zero.
    Frames(240);
    ASSERT_TRUE(agent.isOnOffMeshLink());
    EXPECT_NEAR(agent.transform().position().x, -1.2f, 0.3f);
    EXPECT_EQ(agent.desiredVelocity(), glm::vec3(0.0f));
    // Releases the agent from the link. The destination was never cleared, so it goes on to x=5 by
    // itself.
    agent.CompleteOffMeshLink();
    Frames(240);
    EXPECT_GT(agent.transform().position().x, 4.5f);
}

TEST_F(NavTest, RebuildTakesAgentsOffAndPutsThemBackOnTheNewFloor) {
    auto& surface = GapCourse();
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& agent = Agent({-8, 0, 0});
    // Accepted although the far pad cannot be reached yet. The agent keeps this goal, which the
    // later bridge makes reachable.
    ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
    Frames(10);
    const uint32_t before = NavMesh::version();
    // Fill the gap and rebuild: the agent is out of the crowd until the next update, then finds the
    // new floor and keeps walking to the same destination, now across.
    Block("Bridge", &course->transform(), {0, -0.5f, 0}, {4, 1, 6});
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_NE(NavMesh::version(), before);
    EXPECT_FALSE(agent.isOnNavMesh());
    Frames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    // Ten seconds for 16 units at 3 units/s, which take about 5.3 s.
    Frames(600);
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(8, 0, 0)), 0.3f);

    // Switching the surface off removes the mesh; agents drop out and stay out.
    surface.SetEnabled(false);
    EXPECT_FALSE(NavMesh::HasData());
    EXPECT_FALSE(agent.isOnNavMesh());
    // Updates without a mesh must leave the agent off and must not fail while it looks for one.
    Frames(2);
    EXPECT_FALSE(agent.isOnNavMesh());

    // Back on, then gone with its scene: the mesh goes with it and the agents stay off.
    surface.SetEnabled(true);
    ASSERT_TRUE(surface.BuildNavMesh());
    Frames(1);
    ASSERT_TRUE(agent.isOnNavMesh());
    // Takes the mesh away within the call, before any frame runs. The surface went with its
    // object, so neither it nor the course may be used after this line.
    Engine::World::Get().DestroyImmediate(*course);
    EXPECT_FALSE(NavMesh::HasData());
    EXPECT_FALSE(agent.isOnNavMesh());
    Frames(2);
    EXPECT_FALSE(agent.isOnNavMesh());
}

TEST_F(NavTest, DisabledOrDestroyedAgentsLeaveTheCrowd) {
    auto& surface = GapCourse();
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& a = Agent({-8, 0, 0});
    auto& b = Agent({-8, 0, -2.5f});
    a.SetDestination({-2, 0, 0});
    b.SetDestination({-6, 0, -2.5f});
    Frames(5);
    a.SetEnabled(false);
    EXPECT_FALSE(a.isOnNavMesh());
    const glm::vec3 parked = a.transform().position();
    Frames(20);
    // Compared exactly: an agent outside the crowd must not have its transform written at all.
    EXPECT_EQ(a.transform().position(), parked);
    a.SetEnabled(true);  // back in where its object stands, still heading for its destination
    EXPECT_TRUE(a.isOnNavMesh());
    Frames(300);
    EXPECT_LT(glm::length(a.transform().position() - glm::vec3(-2, 0, 0)), 0.3f);

    // A destroyed agent is forgotten before its memory goes: updates and rebuilds never reach it
    // (the sanitiser build fails here otherwise).
    Engine::Destroy(b.gameObject());
    // Destroy is carried out as frames run, so these are needed before the rebuild meets a crowd
    // without the second agent.
    Frames(2);
    ASSERT_TRUE(surface.BuildNavMesh());
    Frames(2);
    auto& c = Agent({-8, 0, 0});
    EXPECT_TRUE(c.isOnNavMesh());
}

TEST_F(NavTest, LessImportantAgentsGiveWay) {
    // Two agents meet head on along a corridor; the one with the larger priority number swerves more.
    auto& root = Engine::GameObject::Create("Corridor");
    Block("Floor", &root.transform(), {0, -0.5f, 0}, {30, 1, 8});
    auto& s = root.AddComponent<Engine::NavMeshSurface>();
    s.buildOnStart = false;
    ASSERT_TRUE(s.BuildNavMesh());
    auto& important = Agent({-8, 0, 0}, 3.0f);
    auto& yielding = Agent({8, 0, 0}, 3.0f);
    // The lower number is the more important one: 0 holds its line while 99 gives way.
    important.SetAvoidancePriority(0);
    yielding.SetAvoidancePriority(99);
    important.SetDestination({8, 0, 0});
    yielding.SetDestination({-8, 0, 0});
    float importantSwerve = 0, yieldingSwerve = 0;
    // 400 frames are 6.7 s for a straight 16 units that take 5.3 s, which leaves time for the
    // swerve.
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        // The peak is tracked every frame because both agents return to z=0 at their goals, so the
        // final positions would hide the swerve.
        importantSwerve = std::max(importantSwerve, std::abs(important.transform().position().z));
        yieldingSwerve = std::max(yieldingSwerve, std::abs(yielding.transform().position().z));
    }
    EXPECT_GT(yieldingSwerve, importantSwerve);
    EXPECT_GT(important.transform().position().x, 7.0f);
    EXPECT_LT(yielding.transform().position().x, -7.0f);
}

// The same two pads as the helper's course, but read from data: their size comes from the scale,
// the link names its ends by object path, and building on start is left at its default, so one
// frame yields the mesh.
TEST_F(NavTest, SurfaceAndLinksComeFromSceneData) {
    const auto objects = nlohmann::json::parse(R"([
      {"name": "Course", "components": [
         {"type": "NavMeshSurface", "agentRadius": 0.3, "agentClimb": 0.3, "layerMask": -1}],
       "children": [
         {"name": "PadA", "position": [-5.5, -0.5, 0], "scale": [9, 1, 6], "components": [{"type": "BoxCollider"}]},
         {"name": "PadB", "position": [5.5, -0.5, 0], "scale": [9, 1, 6], "components": [{"type": "BoxCollider"}]},
         {"name": "From", "position": [-1, 0, 0]},
         {"name": "To", "position": [1, 0, 0]},
         {"name": "Jump", "components": [
            {"type": "OffMeshLink", "startTransform": "Course/From", "endTransform": "Course/To", "biDirectional": false}]}
       ]},
      {"name": "Agent", "position": [-8, 0, 0], "components": [
         {"type": "NavMeshAgent", "speed": 4, "acceleration": 40, "radius": 0.3, "avoidancePriority": 120}]}
    ])");
    Engine::SceneBuilder::Build(objects, nullptr, nullptr, "inline");
    Frames(1);
    ASSERT_TRUE(NavMesh::HasData());
    EXPECT_EQ(NavMesh::linkCount(), 1);
    auto* agent = Engine::GameObject::Find("Agent")->GetComponent<Engine::NavMeshAgent>();
    // The data asks for 120, which is cut to the highest allowed priority, 99.
    EXPECT_EQ(agent->avoidancePriority, 99);
    EXPECT_FLOAT_EQ(agent->speed, 4);
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    Frames(400);
    EXPECT_GT(agent->transform().position().x, 7.5f);
}

TEST_F(NavTest, AnAgentPutRightAtALinkCrossesItAtItsOwnPace) {
    // Detour takes a link by itself when an agent starts its path right at it, and crosses in a blink;
    // the agent must still be seen on the link, crossing at its own speed.
    auto& surface = GapCourse();
    Link({-0.8f, 0, 0}, {0.8f, 0, 0});
    ASSERT_TRUE(surface.BuildNavMesh());
    auto& agent = Agent({-1.3f, 0, 0}, 2.0f);
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    // The start at x=-1.3 is already beside the link's near end, so a few frames are enough to be
    // seen on it. A crossing done within a single update would never show up here.
    for (int i = 0; i < 3 && !agent.isOnOffMeshLink(); ++i) Frames(1);
    ASSERT_TRUE(agent.isOnOffMeshLink());
    const Engine::OffMeshLinkData data = agent.currentOffMeshLinkData();
    EXPECT_TRUE(data.valid);
    EXPECT_LT(data.startPos.x, -0.9f);
    EXPECT_GT(data.endPos.x, 0.9f);
    EXPECT_NEAR(agent.desiredVelocity().x, 2.0f, 0.01f);
    Frames(30);  // 2.6 units at 2 units/s: still over the gap half a second later
    EXPECT_TRUE(agent.isOnOffMeshLink());
    // At 2 units/s half a second covers 1 unit, from about -1.3 to about -0.3, so the agent is
    // still short of the far pad.
    EXPECT_LT(agent.transform().position().x, 1.0f);
    Frames(240);
    EXPECT_FALSE(agent.isOnOffMeshLink());
    EXPECT_LT(glm::length(agent.transform().position() - glm::vec3(5, 0, 0)), 0.3f) << "it walks on after landing";
}

TEST_F(NavTest, TheCrowdSamplesWithItsSurfacesPatternButNeverAnEvenOne) {
    // Detour leaves the last direction of a pattern with an even number of divisions unset, so agents
    // would steer by whatever the stack held there: an even count takes the next odd one.
    struct Case {
        int divisions, rings, depth, sampledDivisions;
    };
    for (const Case& c : {Case{7, 2, 3, 7}, Case{8, 1, 2, 9}, Case{16, 4, 5, 17}}) {
        SCOPED_TRACE(c.divisions);
        auto& surface = GapCourse();
        surface.avoidanceDivisions = c.divisions;
        surface.avoidanceRings = c.rings;
        surface.avoidanceDepth = c.depth;
        ASSERT_TRUE(surface.BuildNavMesh());
        // Each of the crowd's eight parameter sets is checked, because one left at its defaults
        // would steer just those agents that use it.
        for (int level = 0; level < 8; ++level) {
            const dtObstacleAvoidanceParams* p = Engine::detail::NavWorld::Get().crowd()->getObstacleAvoidanceParams(level);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->adaptiveDivs, c.sampledDivisions);
            EXPECT_EQ(p->adaptiveRings, c.rings);
            EXPECT_EQ(p->adaptiveDepth, c.depth);
        }
        // Removes this pass's surface, so the next one builds its crowd from its own settings and
        // not beside an older surface.
        Engine::World::Get().DestroyImmediate(*course);
    }
}

// Uses no fixture, so nothing is reset around it and each case removes its own object. Values
// outside their bounds fall back to the defaults 7, 2 and 3 with one error each; an even count of
// 8 is kept as written, since it is only made odd for the crowd.
TEST(NavSurfaceData, AvoidanceSamplingComesFromSceneDataWithinItsBounds) {
    struct Case {
        const char* fields;
        int divisions, rings, depth, errors;
    };
    for (const Case& c : {Case{R"("avoidanceDivisions": 5, "avoidanceDepth": 1)", 5, 2, 1, 0}, Case{"", 7, 2, 3, 0},
                          Case{R"("avoidanceDivisions": 8, "avoidanceRings": 1)", 8, 1, 3, 0},
                          Case{R"("avoidanceDivisions": 0, "avoidanceRings": 5, "avoidanceDepth": 9)", 7, 2, 3, 3}}) {
        SCOPED_TRACE(c.fields);
        Engine::ScopedLogCapture log;
        // The comma is added only when there are fields to follow, as a trailing one would not
        // parse. Building on start is off, so the clean-up frame has no mesh to build.
        const auto objects = nlohmann::json::parse(std::string(R"([{"name": "Course", "components": [{"type": "NavMeshSurface", "buildOnStart": false)") +
                                                   (*c.fields ? ", " : "") + c.fields + "}]}]");
        Engine::SceneBuilder::Build(objects, nullptr, nullptr, "inline");
        auto* surface = Engine::GameObject::Find("Course")->GetComponent<Engine::NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->avoidanceDivisions, c.divisions);
        EXPECT_EQ(surface->avoidanceRings, c.rings);
        EXPECT_EQ(surface->avoidanceDepth, c.depth);
        EXPECT_EQ(log->Count(Engine::LogLevel::Error, "avoidance"), c.errors);
        Engine::Destroy(*Engine::GameObject::Find("Course"));
        // Completes the destruction, so that the next case's lookup by name finds its own object
        // and not this one.
        Engine::Loop::RunFrame(1.0f / 60);
    }
}

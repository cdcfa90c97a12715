/*
 * Plays bots through small levels built in code and checks how they steer by a nav mesh agent. The
 * tests lay the course first, spawn a bot on it and usually give it a destination, which the bot
 * snaps to the mesh and keeps itself. StartLevel then gives a bot near the mesh its agent, and
 * RunFor or RunUntil steps the frames in which the bot follows it, hops, jumps links and dives.
 * The agent goes away when the level finishes or the bot is switched off, so its pointer has to be
 * fetched again after such events. The later tests cover point clouds, which choose a destination
 * for the bot, and trigger volumes.
 */
#include <cmath>

#include "characters/BotFixture.h"
#include "characters/BotJumpCollider.h"
#include "engine/physics/Rigidbody.h"

using Engine::LogLevel;
using Kerfuzz::Character::BotPointsCloud;

TEST_F(BotTest, AgentIsCreatedOnceTheMeshIsNearAndCarriesTheEarlierDestination) {
    Course();
    // Standing on a platform of its own, far from the course: no mesh within reach.
    Build({Box("Island", {0, -0.5f, 40}, {4, 1, 4})});
    // The island is 40 units from the course along z, so the level starts with the bot out of
    // reach of any mesh.
    Bot& bot = SpawnBot({0, 0, 40});
    bot.SetDestination({15, 0.8f, 1});  // before the level: snapped and kept for the agent
    EXPECT_NEAR(bot.Destination().y, 0, 0.15f);
    StartLevel(0.5f);
    EXPECT_EQ(bot.navMeshAgent(), nullptr);
    EXPECT_FALSE(bot.IsSteering());
    EXPECT_EQ(MovementOf(bot).moveDirection, glm::vec3(0.0f));

    // Body and transform are moved together, so that neither carries the old place into the next
    // frame.
    MovementOf(bot).rb->SetPosition({-12, 0.05f, 0});
    bot.transform().SetPosition({-12, 0.05f, 0});
    RunFor(0.1f);
    Engine::NavMeshAgent* agent = bot.navMeshAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(bot.IsSteering());
    EXPECT_LT(glm::length(agent->transform().position() - At(bot)), 1.5f);
    // The destination given before the agent existed has reached it, 27 units away from where the
    // bot now stands.
    EXPECT_NEAR(agent->destination().x, 15, 0.05f);
    // The agent is a copy of the template beside the bot, not on it.
    EXPECT_NE(&agent->gameObject(), &bot.gameObject());
}

TEST_F(BotTest, DestinationIsSnappedToTheMeshOnlyWhenItIsNear) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    struct Case {
        glm::vec3 asked, expected;
    };
    // The mesh ends about 1.4 short of the gap's middle, which is where a point in the gap lands.
    // The case 40 units up shows that a point out of reach is kept unchanged rather than dropped.
    const Case cases[] = {
        {{-5, 3, 1}, {-5, 0, 1}},       // 3 above the floor: onto it
        {{-5, 40, 1}, {-5, 40, 1}},     // far above: kept as asked
        {{0, 0, 0}, {-1.4f, 0, 0}},     // in the gap: to the nearest edge
    };
    for (const Case& c : cases) {
        // The level hasn't started, so the snapping can't depend on the bot having an agent.
        bot.SetDestination(c.asked);
        EXPECT_NEAR(glm::length(bot.Destination() - c.expected), 0, 0.15f) << c.asked.x << "," << c.asked.y;
    }
}

TEST_F(BotTest, BotsRunToTheirDestinationInBothModes) {
    Course();
    Bot& chaser = SpawnBot({-15, 0, -2});
    // The second argument picks the other mode. The bots run in lanes 4 units apart, and each has
    // 6 seconds to cover at least 11 of its 12 units.
    Bot& careful = SpawnBot({-15, 0, 2}, true);
    chaser.SetDestination({-3, 0, -2});
    careful.SetDestination({-3, 0, 2});
    StartLevel(0.1f);
    ASSERT_TRUE(chaser.IsSteering());
    ASSERT_TRUE(careful.IsSteering());
    const bool arrived = RunUntil(
        [&] {
            return glm::length(Planar(At(chaser) - glm::vec3(-3, 0, -2))) < 1.0f &&
                   glm::length(Planar(At(careful) - glm::vec3(-3, 0, 2))) < 1.0f;
        },
        6.0f);
    EXPECT_TRUE(arrived) << At(chaser).x << " / " << At(careful).x;
}

TEST_F(BotTest, AnAgentThatRunsAheadIsPulledBackAndTheBotHops) {
    struct Case {
        float lead;
        bool pulled;
    };
    // The limit on the lead lies between these two values: at 1.3 the agent is left alone, at 1.6
    // it is pulled back.
    for (const Case c : {Case{1.3f, false}, Case{1.6f, true}}) {
        // Each pass needs a new world, or the previous bot and course would still be there.
        Engine::World::Get().Clear();
        Course();
        Bot& bot = SpawnBot({-12, 0, 0});
        bot.SetDestination({10, 0, 0});
        StartLevel(0.5f);
        Engine::NavMeshAgent* agent = bot.navMeshAgent();
        ASSERT_NE(agent, nullptr);
        agent->SetSpeed(0.01f);  // stays where it is put
        auto& m = MovementOf(bot);
        // The half second since the start has already moved the bot, so it is put back at rest to
        // make the lead exact.
        m.rb->SetPosition({-12, 0.0f, 0});
        m.rb->SetVelocity(glm::vec3(0.0f));
        bot.transform().SetPosition({-12, 0.0f, 0});
        agent->Warp({-12 + c.lead, 0, 0});
        const float agentY = agent->transform().position().y;
        // The agent and the bot must be level, so that the flat distance is what decides.
        ASSERT_LT(std::abs(agentY - At(bot).y), 0.12f);
        // A single frame is enough for the pull, and too short for the bot to close the gap by
        // running.
        RunFor(kFrame);
        const float gap = glm::length(Planar(agent->transform().position() - At(bot)));
        if (c.pulled) {
            EXPECT_LT(gap, 0.5f) << c.lead;
            EXPECT_TRUE(m.IsInJump()) << "a hop frees a stuck bot";
        } else {
            EXPECT_NEAR(gap, c.lead, 0.1f);
            EXPECT_FALSE(m.IsInJump());
        }
    }
}

TEST_F(BotTest, AHoldingBotStopsOnItsDestinationAndNeverHops) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    bot.holdDistance = 0.3f;
    bot.SetDestination({-9, 0, 0});
    StartLevel(0.5f);
    Engine::NavMeshAgent* agent = bot.navMeshAgent();
    ASSERT_NE(agent, nullptr);
    auto& m = MovementOf(bot);
    // It walks there, stops within the hold distance and stays (no running on in its last direction).
    ASSERT_TRUE(RunUntil([&] { return glm::length(Planar(At(bot) - glm::vec3(-9, 0, 0))) < 0.3f; }, 3.0f));
    // One more second shows that it stays put. The 0.45 allows a little sliding past the hold
    // distance of 0.3.
    RunFor(1.0f);
    EXPECT_LT(glm::length(Planar(At(bot) - glm::vec3(-9, 0, 0))), 0.45f);
    EXPECT_LT(glm::length(Planar(m.rb->velocity())), 0.3f);
    // Its agent drifting off brings the agent back, without the hop that frees a stuck bot.
    agent->SetSpeed(0.01f);
    // 1.6 is the lead that makes a bot without a hold distance hop, so only the hold can account
    // for the missing hop.
    agent->Warp(At(bot) + glm::vec3(0, 0, 1.6f));
    RunFor(kFrame);
    EXPECT_FALSE(m.IsInJump());
    // The level's end lets go of the hold.
    bot.OnFinishGame();
    EXPECT_EQ(bot.holdDistance, 0.0f);
}

TEST_F(BotTest, AgentOffTheMeshIsBroughtBackBesideTheBot) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    bot.SetDestination({-4, 0, 0});
    StartLevel(0.5f);
    Engine::NavMeshAgent* agent = bot.navMeshAgent();
    ASSERT_NE(agent, nullptr);
    // With this off the agent's transform no longer follows it, so the check at the end reads
    // nextPosition instead.
    agent->updatePosition = false;
    // There is no mesh near this point, so Warp reports failure and the agent is left off the
    // mesh.
    EXPECT_FALSE(agent->Warp({0, 30, 60}));
    ASSERT_FALSE(agent->isOnNavMesh());
    RunFor(2 * kFrame);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(glm::length(agent->nextPosition() - At(bot)), 1.6f);
}

TEST_F(BotTest, BotJumpsALinkWhenCloseToItsStartAndDivesOnlyWhenFalling) {
    struct Case {
        float back;  // how far before the link's start the bot stands
        bool jumps;
    };
    // The reach for a jump lies between these distances: 0.4 before the link's start jumps, 0.6
    // doesn't.
    for (const Case c : {Case{0.4f, true}, Case{0.6f, false}}) {
        Engine::World::Get().Clear();
        Engine::ScopedLogCapture log;
        Course(true);
        Bot& bot = SpawnBot({-6, 0, 0});
        bot.SetDestination({10, 0, 0});
        StartLevel(0.1f);
        Engine::NavMeshAgent* agent = bot.navMeshAgent();
        ASSERT_NE(agent, nullptr);
        agent->autoTraverseOffMeshLink = false;  // it waits at the start, so the bot's distance decides
        // Being on the link isn't enough: the agent must also have stopped asking to move, so that
        // it is truly waiting there.
        ASSERT_TRUE(RunUntil([&] { return agent->isOnOffMeshLink() && agent->desiredVelocity() == glm::vec3(0.0f); }, 5));
        auto& m = MovementOf(bot);
        const glm::vec3 start = agent->currentOffMeshLinkData().startPos;
        // Hold the bot still at the chosen distance, upright on the floor.
        RunUntil([&] { return !m.IsInJump() && !m.IsDashing(); }, 3);
        // The link is approached along +x, so taking `back` from its start puts the bot on the
        // near side.
        const glm::vec3 at(start.x - c.back, At(bot).y, start.z);
        m.rb->SetVelocity(glm::vec3(0.0f));
        m.rb->SetPosition(at);
        bot.transform().SetPositionAndRotation(at, Engine::Euler({0, 90, 0}));
        // Drops any jump logged during the run-up, so the count below covers only the one frame
        // that follows.
        log->Clear();
        RunFor(kFrame);
        EXPECT_EQ(log->Count(LogLevel::Info, "Offmesh jump"), c.jumps ? 1 : 0) << c.back;
        EXPECT_EQ(m.IsInJump(), c.jumps) << c.back;
        if (!c.jumps) continue;
        // Rising, no dive; falling back past the start, the second press dives.
        bool divedRising = false, dived = false;
        for (int i = 0; i < 120 && !dived; ++i) {
            // Read before the frame runs, because the dive itself changes the velocity and would
            // hide whether the bot was rising when it chose to dive.
            const float vy = m.rb->velocity().y;
            RunFor(kFrame);
            if (m.IsDashing()) {
                dived = true;
                divedRising = vy > 0;
            }
        }
        EXPECT_TRUE(dived);
        EXPECT_FALSE(divedRising);
    }
}

TEST_F(BotTest, BotCrossesTheGapByItsLink) {
    Engine::ScopedLogCapture log;
    Course(true);
    Bot& bot = SpawnBot({-8, 0, 0});
    bot.SetDestination({8, 0, 0});
    StartLevel(0.1f);
    // Asking for the ground as well as x > 6 keeps a bot still in flight from counting as across.
    const bool across = RunUntil([&] { return At(bot).x > 6 && MovementOf(bot).IsGrounded(); }, 8);
    EXPECT_TRUE(across) << At(bot).x << "," << At(bot).y;
    EXPECT_GT(At(bot).y, -0.5f) << "fell into the gap";
    // At least one, since a bot that lands short may jump the link again. None would mean it
    // crossed some other way.
    EXPECT_GE(log->Count(LogLevel::Info, "Offmesh jump"), 1);
}

TEST_F(BotTest, FinishOrSwitchingOffStopsTheBotAndRemovesItsAgent) {
    Course();
    // Both passes share one world, so the second bot gets a lane of its own beside the first.
    for (const bool byFinish : {true, false}) {
        Bot& bot = SpawnBot({-12, 0, byFinish ? -2.0f : 2.0f});
        bot.SetDestination({0, 0, 0});
        StartLevel(0.3f);
        Engine::NavMeshAgent* agent = bot.navMeshAgent();
        ASSERT_NE(agent, nullptr);
        ASSERT_NE(MovementOf(bot).moveDirection, glm::vec3(0.0f));
        // Kept because the agent's pointer must not be used once its object is destroyed, while an
        // id can still be looked up.
        const uint64_t agentId = agent->gameObject().id();
        if (byFinish)
            bus().Send(Kerfuzz::Event::FinishLevel{});
        else
            bot.gameObject().SetActive(false);
        EXPECT_FALSE(bot.IsSteering());
        // The bot lets go of its agent at once, but the object itself is only checked a frame
        // later, as destruction waits for the end of the frame.
        EXPECT_EQ(bot.navMeshAgent(), nullptr);
        EXPECT_EQ(MovementOf(bot).moveDirection, glm::vec3(0.0f));
        RunFor(kFrame);
        EXPECT_FALSE(Engine::World::Get().IsAlive(agentId));
        // The next level's start makes a new one.
        if (!byFinish) bot.gameObject().SetActive(true);
        StartLevel(0.1f);
        EXPECT_NE(bot.navMeshAgent(), nullptr);
        // Ends this level too, so the next pass doesn't start with one still running.
        bus().Send(Kerfuzz::Event::FinishLevel{});
    }
}

TEST_F(BotTest, PriorityAskedBeforeTheAgentExistsIsAppliedToIt) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    bot.SetAvoidancePriority(17);  // what a level does while it places characters, before the start
    EXPECT_EQ(bot.navMeshAgent(), nullptr);
    StartLevel(0.1f);
    ASSERT_NE(bot.navMeshAgent(), nullptr);
    EXPECT_EQ(bot.navMeshAgent()->avoidancePriority, 17);
    bot.SetAvoidancePriority(150);
    // The value is capped: 150 becomes 99, while the 17 above went through unchanged.
    EXPECT_EQ(bot.navMeshAgent()->avoidancePriority, 99);
}

TEST_F(BotTest, AnAgentDestroyedBehindTheBotsBackIsNeverTouchedAndIsReplaced) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    bot.SetDestination({-2, 0, 0});
    StartLevel(0.2f);
    Engine::NavMeshAgent* first = bot.navMeshAgent();
    ASSERT_NE(first, nullptr);
    Engine::Destroy(first->gameObject());
    RunFor(kFrame);  // gone at the end of this frame; the sanitiser build catches any later use
    EXPECT_EQ(bot.navMeshAgent(), nullptr);
    // A few frames are enough for the bot to notice the loss and make a new agent without another
    // level start.
    RunFor(3 * kFrame);
    ASSERT_NE(bot.navMeshAgent(), nullptr);
    EXPECT_TRUE(bot.IsSteering());
    // The target survives because the bot holds it, not the agent that was destroyed.
    EXPECT_NEAR(bot.navMeshAgent()->destination().x, -2, 0.05f);
}

// ---- clouds and jump triggers ----------------------------------------------------------------

class BotCloudTest : public BotTest {
protected:
    // The points are world positions: the object sits at z = 50 by default, yet the tests expect
    // destinations equal to the points as listed. It has no collider, so the tests hand it to the
    // bot directly.
    BotPointsCloud& Cloud(const std::string& name, std::vector<glm::vec3> points, glm::vec3 at = {0, 0, 50}) {
        auto& go = Engine::GameObject::Create(name);
        go.transform().SetPosition(at);
        auto& cloud = go.AddComponent<BotPointsCloud>();
        cloud.points = std::move(points);
        return cloud;
    }
};

TEST_F(BotCloudTest, NearestPointWinsAndTheEarlierOneOnATie) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    struct Case {
        std::vector<glm::vec3> points;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{{-2, 0, 0}, {-10, 0, 2}, {-16, 0, -3}}, {-10, 0, 2}},
        {{{-10, 0, 2}, {-10, 0, -2}}, {-10, 0, 2}},   // a tie: the first listed
        {{{-10, 0, -2}, {-10, 0, 2}}, {-10, 0, -2}},
        {{{-5, 0, 0}}, {-5, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new cloud for each case, because handing over the one the bot already has wouldn't
        // change its target.
        BotPointsCloud& cloud = Cloud("Cloud" + std::to_string(++n), c.points);
        bot.SetPointsCloud(&cloud);
        EXPECT_EQ(bot.PointsCloud(), &cloud);
        EXPECT_NEAR(glm::length(bot.Destination() - c.expected), 0, 0.15f) << n;
    }
}

TEST_F(BotCloudTest, OnlyEnteringADifferentCloudRetargets) {
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    BotPointsCloud& a = Cloud("A", {{-8, 0, 0}});
    BotPointsCloud& b = Cloud("B", {{-4, 0, 0}});
    bot.SetPointsCloud(&a);
    bot.SetDestination({-16, 0, 0});  // someone else's target since
    bot.SetPointsCloud(&a);           // the same cloud again: no re-target
    EXPECT_NEAR(bot.Destination().x, -16, 0.05f);
    bot.SetPointsCloud(&b);
    EXPECT_NEAR(bot.Destination().x, -4, 0.05f);
    bot.SetPointsCloud(&a);  // alternating: every entry counts
    EXPECT_NEAR(bot.Destination().x, -8, 0.05f);

    // A cloud destroyed while remembered is forgotten, not read.
    Engine::Destroy(a.gameObject());
    RunFor(kFrame);
    // The bot's memory of the cloud must notice the destruction by itself; nothing here tells the
    // bot about it.
    EXPECT_EQ(bot.PointsCloud(), nullptr);
    bot.SetPointsCloud(&b);
    EXPECT_EQ(bot.PointsCloud(), &b);
}

TEST_F(BotCloudTest, EmptyCloudLogsOneErrorAndLeavesTheTarget) {
    Engine::ScopedLogCapture log;
    Course();
    Bot& bot = SpawnBot({-12, 0, 0});
    bot.SetDestination({-6, 0, 1});
    BotPointsCloud& empty = Cloud("EmptyCloud", {});
    // Entering three times must still log only once, or a bot staying around such a volume would
    // flood the log.
    for (int i = 0; i < 3; ++i) bot.SetPointsCloud(&empty);
    EXPECT_NEAR(bot.Destination().x, -6, 0.05f);
    EXPECT_EQ(log->Count(LogLevel::Error, "EmptyCloud"), 1);
}

TEST_F(BotCloudTest, TriggersFromSceneDataHandOutPointsAndJumps) {
    Engine::ScopedLogCapture log;
    Course();
    // A cloud volume the bot runs into, its points read from transforms at wake-up, and a jump
    // volume further on.
    Build({{{"name", "Target"}, {"position", {-2, 0, 2.5}}},
           {{"name", "Ghost"}, {"position", {-2, 0, -2.5}}},
           {{"name", "CloudVolume"},
            {"position", {-12, 1, 0}},
            {"components",
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 8}}},
              {{"type", "BotPointsCloud"}, {"pointsTransforms", {"Target", "Missing"}}}}}},
           {{"name", "JumpVolume"},
            {"position", {-6, 1, 2}},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 2, 8}}}, {{"type", "BotJumpCollider"}}}}}});
    auto* cloud = Engine::GameObject::Find("CloudVolume")->GetComponent<BotPointsCloud>();
    ASSERT_EQ(cloud->points.size(), 1u);  // the missing one left out, with an error
    EXPECT_EQ(log->Count(LogLevel::Error, "BotPointsCloud on 'CloudVolume'"), 1);
    Engine::GameObject::Find("Target")->transform().SetPosition({0, 0, 40});  // copied already: moving it changes nothing

    Bot& bot = SpawnBot({-16, 0, 2});
    // The volume spans x from -13 to -11, so this target leads the bot into it without naming the
    // cloud.
    bot.SetDestination({-11, 0, 2});
    StartLevel(0.1f);
    ASSERT_TRUE(RunUntil([&] { return bot.PointsCloud() == cloud; }, 4));
    // Of the two listed transforms only "Target" was found, so its position at wake-up is the one
    // point to choose.
    EXPECT_NEAR(glm::length(bot.Destination() - glm::vec3(-2, 0, 2.5f)), 0, 0.15f);
    EXPECT_TRUE(RunUntil([&] { return MovementOf(bot).IsInJump(); }, 4)) << "the jump volume makes it jump";
    // The jump volume spans x from -6.5 to -5.5 and the gap begins near -1.4, so a jump before -4
    // comes from the volume and not from the edge.
    EXPECT_LT(At(bot).x, -4.0f);
}

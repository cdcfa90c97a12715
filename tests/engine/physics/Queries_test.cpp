// Ray, sphere-cast and overlap queries, and the batched sphere cast on the worker threads.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsFixture.h"

using namespace Engine;

namespace {

class QueriesTest : public PhysicsTest {};

TEST_F(QueriesTest, RaycastFindsTheNearestSurfaceWithinReach) {
    Ground();
    Box("Crate", {0, 1, 0}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -2, 0}, hit));  // the direction need not be unit length
    EXPECT_EQ(hit.collider->gameObject().name(), "Crate");
    // The crate's top is at y=2, so the distance is 8 in world units, even though the direction
    // passed in has length 2.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.transform(), &hit.collider->transform());
    // A reach of 7.9 ends just above the crate's top at 8 units.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 7.9f));

    // A ray starting inside the crate does not see it, only what lies beyond.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    // The ray starts at y=1 in the middle of the crate and meets the ground at y=0.
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);

    // The results are expected nearest first, so the crate comes before the ground beneath it.
    const auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject().name(), "Crate");
    EXPECT_EQ(all[1].collider->gameObject().name(), "Ground");
}

TEST_F(QueriesTest, MasksAndTriggerSettingsFilterWhatQueriesSee) {
    auto& hidden = Box("Hidden", {0, 5, 0}, {2, 2, 2});
    hidden.SetLayer(LayerMask::kIgnoreRaycastLayer);
    auto& zone = Box("Zone", {0, 2, 0}, {2, 2, 2});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    Ground();
    struct Case {
        int32_t mask;
        QueryTriggerInteraction qti;
        bool globalTriggers;
        const char* first;
    };
    // Seen from above, the tops are Hidden at y=6, Zone at 3 and Ground at 0. With the default
    // mask the ray passes Hidden, then stops at Zone if triggers count and at Ground if they do
    // not. An explicit Ignore or Collide overrides the global switch, and an empty name means no
    // hit.
    const Case cases[] = {
        {LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, "Zone"},
        {LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, "Ground"},
        {LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, "Ground"},
        {LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false, "Zone"},
        {LayerMask::AllLayers, QueryTriggerInteraction::UseGlobal, true, "Hidden"},
        {1 << LayerMask::kIgnoreRaycastLayer, QueryTriggerInteraction::UseGlobal, true, "Hidden"},
        {1 << 5, QueryTriggerInteraction::Collide, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << static_cast<int>(c.qti) << " " << c.globalTriggers);
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        RaycastHit ray, sweep;
        const bool hitRay = Physics::Raycast({0, 10, 0}, {0, -1, 0}, ray, 20.0f, c.mask, c.qti);
        // The thin sweep runs down the same line with the same filters, so it has to agree with
        // the ray on what comes first.
        const bool hitSweep = Physics::SphereCast({0, 10, 0}, 0.2f, {0, -1, 0}, sweep, 20.0f, c.mask, c.qti);
        ASSERT_EQ(hitRay, *c.first != 0);
        ASSERT_EQ(hitSweep, *c.first != 0);
        if (!hitRay) continue;
        EXPECT_EQ(ray.collider->gameObject().name(), c.first);
        EXPECT_EQ(sweep.collider->gameObject().name(), c.first);
        const bool triggersSeen = c.qti == QueryTriggerInteraction::Collide ||
                                  (c.qti == QueryTriggerInteraction::UseGlobal && c.globalTriggers);
        // This sphere spans y=1.5 to 2.5, inside Zone and clear of Hidden and Ground. The answer
        // therefore depends on Zone alone: triggers must count and the mask must include layer 0.
        EXPECT_EQ(Physics::CheckSphere({0, 2, 0}, 0.5f, c.mask, c.qti), triggersSeen && (c.mask & 1));
    }
}

TEST_F(QueriesTest, SphereCastIgnoresWhatItStartsInsideAndStopsAtFirstContact) {
    Ground();
    auto& body = GameObject::Create("Character");
    body.transform().SetPosition({0, 0, 0});
    auto& capsule = body.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    body.AddComponent<Rigidbody>().SetIsKinematic(true);

    RaycastHit hit;
    // The sphere starts wholly inside the character's capsule, which has radius 0.4 and spans y=0
    // to 1.8. The capsule is skipped, and the sphere touches the ground after 0.9 - 0.24 = 0.66.
    ASSERT_TRUE(Physics::SphereCast({0, 0.9f, 0}, 0.24f, {0, -1, 0}, hit, 1.08f));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_NEAR(hit.distance, 0.9f - 0.24f, 2e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 2e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::SphereCast({0, 0.9f, 0}, 0.24f, {0, -1, 0}, hit, 0.6f));
    // A miss must clear the hit from the earlier cast, so callers who reuse the object do not read
    // an old collider.
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.normal, glm::vec3(0));

    // From outside, the same character is in the way.
    ASSERT_TRUE(Physics::SphereCast({0, 0.9f, -3}, 0.24f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &capsule);
    // Contact comes when the centres are 0.4 + 0.24 apart, which leaves 2.36 of the 3 units.
    EXPECT_NEAR(hit.distance, 3.0f - 0.4f - 0.24f, 2e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), body.GetComponent<Rigidbody>());
}

TEST_F(QueriesTest, OverlapSphereListsTouchingCollidersOnce) {
    Ground();
    auto& body = GameObject::Create("Body");
    body.transform().SetPosition({0, 3, 0});
    body.AddComponent<Rigidbody>().SetIsKinematic(true);
    // Two colliders under one Rigidbody, used to show that the query lists colliders and not
    // bodies.
    for (float x : {-1.0f, 1.0f}) {
        auto& part = GameObject::Create(x < 0 ? "Left" : "Right");
        part.transform().SetParent(&body.transform(), false);
        part.transform().SetLocalPosition({x, 0, 0});
        part.AddComponent<SphereCollider>().SetRadius(0.5f);
    }
    // The balls' inner edges are 0.5 from the centre, so a radius of 0.6 touches both and stays
    // far above the ground.
    const auto both = Physics::OverlapSphere({0, 3, 0}, 0.6f);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[0], both[1]);
    // Reaches x=-1.4 while the left ball begins at -1.5, an overlap of 0.1 that leaves the right
    // ball out.
    const auto left = Physics::OverlapSphere({-1.6f, 3, 0}, 0.2f);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->gameObject().name(), "Left");
    EXPECT_TRUE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f));
    EXPECT_FALSE(Physics::CheckSphere({0, 1.5f, 0}, 0.2f));
    // The bottom of this sphere is at y=0.05, just clear of the ground, whereas the one at 0.1
    // dips to -0.1.
    EXPECT_FALSE(Physics::CheckSphere({0, 0.25f, 0}, 0.2f));
}

TEST_F(QueriesTest, BatchedSphereCastsMatchOneByOneCasts) {
    // With fewer than two workers the batch could not be shared between threads, and the
    // comparison would prove little.
    ASSERT_GE(Physics::workerCount(), 2);
    // The fixed seed repeats the same scene and casts from run to run, so a failing index can be
    // looked up again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    Ground();
    for (int i = 0; i < 150; ++i) {
        // Every third object is a fixed box, the others are characters with mass. Some of the
        // characters go on the ignore layer, so the layer filter is exercised as well.
        if (i % 3 == 0) {
            Box("Obstacle", {u(rng), 0.5f + std::abs(u(rng)) * 0.1f, u(rng)}, {1 + std::abs(u(rng)) * 0.1f, 1, 1});
        } else {
            auto& ch = GameObject::Create("Character");
            ch.transform().SetPosition({u(rng), 0, u(rng)});
            auto& cap = ch.AddComponent<CapsuleCollider>();
            cap.SetRadius(0.4f);
            cap.SetHeight(1.8f);
            cap.SetCenter({0, 0.9f, 0});
            ch.AddComponent<Rigidbody>().SetMass(10);
            if (i % 7 == 0) ch.SetLayer(LayerMask::kIgnoreRaycastLayer);
        }
    }
    Steps(20);  // let things settle and touch
    std::vector<SphereCastCommand> commands;
    for (int i = 0; i < 600; ++i) {
        SphereCastCommand c;
        c.origin = {u(rng), 0.3f + std::abs(u(rng)) * 0.2f, u(rng)};
        c.radius = 0.1f + std::abs(u(rng)) * 0.02f;
        // Odd commands go straight down and even ones mostly sideways, with directions that are
        // not unit length.
        c.direction = i % 2 ? glm::vec3(0, -1, 0) : glm::vec3(u(rng), u(rng) * 0.1f, u(rng));
        c.distance = std::abs(u(rng)) + 0.5f;
        commands.push_back(c);
    }
    std::vector<RaycastHit> batched(commands.size());
    for (int round = 0; round < 3; ++round) {
        // The result vector is reused in each round, so a miss has to overwrite a hit left from
        // the round before.
        Physics::SphereCastBatch(commands, batched);
        int hits = 0;
        for (size_t i = 0; i < commands.size(); ++i) {
            RaycastHit single;
            const auto& c = commands[i];
            Physics::SphereCast(c.origin, c.radius, c.direction, single, c.distance, c.layerMask, c.queryTriggerInteraction);
            // The comparisons are exact on purpose: a batched cast must give the very values of a
            // single one, whichever thread ran it. Misses are compared too.
            ASSERT_EQ(batched[i].collider, single.collider) << i;
            ASSERT_EQ(batched[i].distance, single.distance) << i;
            ASSERT_EQ(batched[i].point, single.point) << i;
            ASSERT_EQ(batched[i].normal, single.normal) << i;
            hits += single.collider != nullptr;
        }
        EXPECT_GT(hits, 300);   // the scene is busy enough to mean something
        EXPECT_LT(hits, 600);
        // Advances the simulation so that the next round queries the scene after further steps.
        Steps(3);
    }
}

TEST_F(QueriesTest, BatchWithTooFewResultSlotsIsRefused) {
    Ground();
    std::vector<SphereCastCommand> commands(4, SphereCastCommand{{0, 1, 0}, 0.2f, {0, -1, 0}, 5.0f});
    std::vector<RaycastHit> results(3);
    // A marker value: if it survives, the refused batch wrote nothing into the first slot,
    // although three of the four results would have fitted.
    results[0].distance = 42;
    ScopedLogCapture log;
    Physics::SphereCastBatch(commands, results);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(results[0].distance, 42);
    Physics::SphereCastBatch({}, {});  // nothing to do is fine
}

}  // namespace

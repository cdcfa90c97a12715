// The exact sphere sweeps and rays of the queries agree with Bullet's general convex cast.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/physics/ShapeSweep.h"

namespace {

using Engine::detail::SweepHit;
using Engine::detail::SweepResult;
using Engine::detail::SweepSphere;

// On a miss only hit carries meaning, so the test reads the other fields only once it has checked
// hit.
struct Reference {
    bool hit = false;
    btScalar distance = 0;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

Reference BulletCast(btCollisionShape& shape, const btTransform& xf, const btVector3& from, const btVector3& dir,
                     btScalar length, btScalar radius) {
    // A ray comes in with radius 0 but is cast as a sphere of 0.001, so its reference distance
    // ends slightly short of the surface.
    btSphereShape sphere(std::max(radius, btScalar(1e-3)));
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(xf);
    const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + dir * length);
    btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
    btCollisionWorld::objectQuerySingle(&sphere, a, b, &object, &shape, xf, cb, 0);
    Reference r;
    r.hit = cb.hasHit();
    // Bullet reports a fraction of the path; with dir of unit length, fraction times length is a
    // distance along it. A miss leaves the fraction at 1.
    r.distance = cb.m_closestHitFraction * length;
    r.normal = cb.m_hitNormalWorld;
    r.point = cb.m_hitPointWorld;
    return r;
}

TEST(ShapeSweep, AgreesWithTheGeneralCastOnEveryPrimitive) {
    // The fixed seed repeats the same cases in the same build, so the index printed with a failure
    // identifies its case.
    std::mt19937 rng(11);
    std::uniform_real_distribution<btScalar> u(-1, 1);
    auto box = std::make_unique<btBoxShape>(btVector3(1.5f, 0.4f, 0.8f));
    box->setMargin(0);  // sharp edges, as the exact sweep has them
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    shapes.push_back(std::move(box));
    shapes.push_back(std::make_unique<btSphereShape>(0.7f));
    shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
    shapes.push_back(std::make_unique<btCapsuleShapeX>(0.3f, 2.0f));
    shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.5f, 0.5f));
    // A mesh: a hexagonal tile (top, bottom, sides) as the floors are made of, plus a lone slanted triangle.
    btTriangleMesh triangles;
    // Each of the six turns adds a 60 degree wedge of a prism with rim radius 1 and height 0.6:
    // one top, one bottom and two side triangles, 24 in all.
    for (int k = 0; k < 6; ++k) {
        const btScalar a0 = SIMD_2_PI * k / 6, a1 = SIMD_2_PI * (k + 1) / 6;
        const btVector3 t0(std::cos(a0), 0.3f, std::sin(a0)), t1(std::cos(a1), 0.3f, std::sin(a1));
        const btVector3 b0(t0.x(), -0.3f, t0.z()), b1(t1.x(), -0.3f, t1.z());
        triangles.addTriangle(btVector3(0, 0.3f, 0), t0, t1);
        // The rim points are swapped against the top's order, so that top and bottom are wound
        // alike relative to the inside of the tile.
        triangles.addTriangle(btVector3(0, -0.3f, 0), b1, b0);
        triangles.addTriangle(t0, b0, b1);
        triangles.addTriangle(t0, b1, t1);
    }
    triangles.addTriangle(btVector3(1.5f, 0.5f, -1), btVector3(2.5f, 1.5f, 0), btVector3(1.5f, -0.5f, 1));
    // The shape refers to the triangle data without copying it, so triangles has to stay alive for
    // as long as the shape is queried.
    shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(&triangles, true));
    int hits = 0, compared = 0;
    for (auto& shape : shapes) {
        SCOPED_TRACE(shape->getName());
        for (int i = 0; i < 400; ++i) {
            btQuaternion q(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * SIMD_PI);
            const btTransform xf(q, btVector3(u(rng), u(rng), u(rng)) * 3);
            const btScalar radius = i % 4 == 0 ? 0 : 0.05f + std::abs(u(rng)) * 0.5f;
            // The start is 4 units from the shape's origin. The farthest corner of any shape, on
            // the slanted triangle, is about 2.92 away and the largest radius is 0.55, so no sweep
            // begins in contact.
            const btVector3 from = xf.getOrigin() + btVector3(u(rng), u(rng), u(rng)).normalized() * 4;
            // Aim at a point near the shape (mostly hits) or anywhere (mostly misses).
            const btVector3 aim = i % 3 ? xf.getOrigin() + btVector3(u(rng), u(rng), u(rng)) * 0.6f
                                        : from + btVector3(u(rng), u(rng), u(rng));
            const btVector3 dir = (aim - from).normalized();
            const btScalar length = 8;
            SweepHit mine;
            const SweepResult result = SweepSphere(*shape, xf, from, dir, length, radius, mine);
            ASSERT_NE(result, SweepResult::Unsupported);
            if (result == SweepResult::Overlap) continue;
            const Reference ref = BulletCast(*shape, xf, from, dir, length, radius);
            if ((result == SweepResult::Hit) != ref.hit) {
                // Only a graze may tell them apart: the sweep then passes within a hair of the surface.
                SweepHit wider, narrower;
                // A disagreement passes only if 0.002 more radius hits and 0.002 less does not.
                // For a ray the smaller radius stays 0, which repeats the first sweep, so there
                // only a miss that Bullet calls a hit is accepted.
                const bool grazeHit = SweepSphere(*shape, xf, from, dir, length, radius + 2e-3f, wider) == SweepResult::Hit;
                const bool grazeMiss = SweepSphere(*shape, xf, from, dir, length, std::max(btScalar(0), radius - 2e-3f), narrower) != SweepResult::Hit;
                EXPECT_TRUE(grazeHit && grazeMiss) << i;
                continue;
            }
            if (!ref.hit) continue;
            ++compared;
            hits += 1;
            // Bullet stops a millimetre short of contact, more at glancing angles; never late.
            const btScalar slack = 2e-3f / std::max(btScalar(0.05), std::abs(dir.dot(mine.normal)));
            EXPECT_GE(mine.distance, ref.distance - 1e-4f) << i;
            // The slack is 0.002 head on, 0.02 where the cosine between path and normal is 0.1,
            // and at most 0.04 because the cosine is floored at 0.05.
            EXPECT_LE(mine.distance, ref.distance + slack) << i;
            EXPECT_GT(mine.normal.dot(ref.normal), 0.99f) << i;
            // On a mesh Bullet's triangle cast finds corner normals a few degrees off, and the point with them.
            const btScalar pointSlack = shape->isConcave() ? btScalar(1e-2f) + btScalar(0.06f) * radius : btScalar(1e-2f);
            // With a radius of 0.5 a mesh is allowed 0.01 + 0.03 = 0.04, any other shape 0.01.
            EXPECT_LT((mine.point - ref.point).length(), pointSlack) << i;
        }
    }
    // Six shapes with 400 sweeps each make 2400 cases; without this floor the comparisons could
    // pass by hardly ever running.
    EXPECT_GT(compared, 950);
    EXPECT_GT(hits, 950);
}

TEST(ShapeSweep, StartingInsideOrTouchingIsAnOverlap) {
    btBoxShape box(btVector3(1, 1, 1));
    btSphereShape ball(1);
    btCapsuleShape capsule(1, 2);
    const btTransform at(btQuaternion::getIdentity(), btVector3(0, 0, 0));
    SweepHit hit;
    // All three shapes contain the point at y = 0.2 and have their surface at z = 1 on the z axis,
    // so one set of numbers fits them all.
    for (btCollisionShape* s : {static_cast<btCollisionShape*>(&box), static_cast<btCollisionShape*>(&ball),
                                static_cast<btCollisionShape*>(&capsule)}) {
        SCOPED_TRACE(s->getName());
        EXPECT_EQ(SweepSphere(*s, at, btVector3(0, 0.2f, 0), btVector3(0, -1, 0), 5, 0, hit), SweepResult::Overlap);
        // The gap of 0.2 is less than the radius 0.3, so this is an overlap even though the sweep
        // moves away.
        EXPECT_EQ(SweepSphere(*s, at, btVector3(0, 0, 1.2f), btVector3(0, 0, 1), 5, 0.3f, hit), SweepResult::Overlap);
        // From z = 1.4 the gap is 0.4; taking off the radius 0.3 leaves 0.1 to travel.
        EXPECT_EQ(SweepSphere(*s, at, btVector3(0, 0, 1.4f), btVector3(0, 0, -1), 5, 0.3f, hit), SweepResult::Hit);
        EXPECT_NEAR(hit.distance, 0.1f, 1e-4f);
        EXPECT_EQ(SweepSphere(*s, at, btVector3(0, 0, 1.4f), btVector3(0, 0, 1), 5, 0.3f, hit), SweepResult::Miss);
    }
    btCylinderShape cylinder(btVector3(1, 1, 1));
    // The ray would meet the cylinder at y = 1, so the answer depends on the kind of shape and not
    // on the path.
    EXPECT_EQ(SweepSphere(cylinder, at, btVector3(0, 5, 0), btVector3(0, -1, 0), 10, 0, hit), SweepResult::Unsupported);
}

}  // namespace

// The short cuts of the trigger tests give GJK's answer: spheres, capsules and boxes against boxes.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>
#include <random>

#include "engine/physics/TriggerOverlap.h"

namespace {

using Engine::detail::BoxShortCut;

/// GJK's separation of the two shapes less their margins (negative: they cross), as the general test
/// sees it.
btScalar GjkGap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, btVector3(1, 0, 0), r)) return -1;
    return r.distance - a.getMarginNonVirtual() - b.getMarginNonVirtual();
}

btQuaternion RandomTurn(std::mt19937& rng) {
    std::normal_distribution<float> n;
    btQuaternion q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

TEST(TriggerOverlap, SpheresCapsulesAndBoxesAgainstTurnedBoxesAgreeWithGjk) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    enum Kind { kSphere, kCapsule, kBox };
    int touching[3] = {}, apart[3] = {}, undecided = 0;
    for (int i = 0; i < 6000; ++i) {
        btBoxShape box(btVector3(0.2f + 3 * u(rng), 0.05f + 2 * u(rng), 0.2f + 3 * u(rng)));
        const btTransform tb(RandomTurn(rng), btVector3(u(rng), u(rng), u(rng)) * 4);
        const float radius = 0.1f + 0.6f * u(rng);
        btSphereShape sphere(radius);
        btCapsuleShape capsule(radius, 0.2f + 2 * u(rng));
        btBoxShape other(btVector3(0.05f + u(rng), 0.05f + u(rng), 0.05f + u(rng)));
        const Kind kind = static_cast<Kind>(i % 3);
        const btConvexShape& shape = kind == kSphere    ? static_cast<const btConvexShape&>(sphere)
                                     : kind == kCapsule ? static_cast<const btConvexShape&>(capsule)
                                                        : other;
        // Somewhere near the box: inside, grazing an edge or a corner, or a little way off.
        const btVector3 offset = btVector3(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f) * 5;
        const btTransform to(RandomTurn(rng), tb.getOrigin() + offset);
        const btScalar gap = GjkGap(box, tb, shape, to);
        if (std::abs(gap) < 1e-3f) continue;  // too close to call for either
        bool touch = false;
        if (!BoxShortCut(&box, tb, &shape, to, touch)) {
            ASSERT_EQ(kind, kBox) << "spheres and capsules are always decided";
            ++undecided;
            continue;
        }
        EXPECT_EQ(touch, gap < 0) << "kind " << kind << " case " << i << " gap " << gap;
        (gap < 0 ? touching : apart)[kind]++;
    }
    // Both answers were asked for, often, of every kind; boxes are seldom left to GJK.
    for (int k = kSphere; k <= kBox; ++k) {
        EXPECT_GT(touching[k], 300) << "kind " << k;
        EXPECT_GT(apart[k], 300) << "kind " << k;
    }
    EXPECT_LT(undecided, 200);
}

TEST(TriggerOverlap, ABoxAgainstAMeshAgreesWithGjkOnEachTriangle) {
    // One triangle a mesh, near a turned box; the reference is GJK on that triangle with the mesh's margin.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 1);
    int touching = 0, apart = 0;
    for (int i = 0; i < 3000; ++i) {
        btBoxShape box(btVector3(0.2f + 2 * u(rng), 0.05f + 1 * u(rng), 0.2f + 2 * u(rng)));
        const btTransform tb(RandomTurn(rng), btVector3(u(rng), u(rng), u(rng)) * 2);
        auto corner = [&] { return tb.getOrigin() + btVector3(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f) * 6; };
        const btVector3 v[3] = {corner(), corner(), corner()};
        btTriangleMesh data;
        data.addTriangle(v[0], v[1], v[2]);
        btBvhTriangleMeshShape mesh(&data, true);
        mesh.setMargin(0.02f * static_cast<float>(i % 3));
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(mesh.getMargin());
        const btScalar gap = GjkGap(box, tb, triangle, btTransform::getIdentity());
        if (std::abs(gap) < 1e-3f) continue;
        EXPECT_EQ(Engine::detail::ConvexTouchesConcave(&box, tb, &mesh, btTransform::getIdentity()), gap < 0)
            << "case " << i << " gap " << gap;
        (gap < 0 ? touching : apart)++;
    }
    EXPECT_GT(touching, 300);
    EXPECT_GT(apart, 300);
}

TEST(TriggerOverlap, OtherShapesAreLeftToTheGeneralTest) {
    btBoxShape box(btVector3(1, 1, 1));
    btCylinderShape cylinder(btVector3(0.5f, 0.5f, 0.5f));
    const btTransform at(btQuaternion::getIdentity(), btVector3(1.2f, 0, 0));
    bool touch = false;
    EXPECT_FALSE(BoxShortCut(&box, btTransform::getIdentity(), &cylinder, at, touch));
    EXPECT_FALSE(BoxShortCut(&cylinder, btTransform::getIdentity(), &box, at, touch));  // nor the first a box
    EXPECT_FALSE(touch);
    // Wholly inside, any shape is decided at once.
    EXPECT_TRUE(BoxShortCut(&box, btTransform::getIdentity(), &cylinder, btTransform::getIdentity(), touch));
    EXPECT_TRUE(touch);
}

}  // namespace

#pragma once
// Exact sphere sweeps (and rays: radius 0) against the primitive shapes and triangle meshes, for the
// queries. Much cheaper than the general convex cast, and a sweep that starts overlapping a shape
// says so at once.
#include <btBulletDynamicsCommon.h>

namespace Engine::detail {

enum class SweepResult {
    Miss,
    Hit,
    Overlap,      ///< the sphere (or the ray's start) is already touching or inside the shape
    Unsupported,  ///< not a primitive: use the general routine
};

struct SweepHit {
    btScalar distance = 0;  ///< travelled by the sphere's centre
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

/// Sweeps a sphere of `radius` from `from` along unit `dir` for up to `length` against `shape`
/// placed at `xf` (spheres, capsules, boxes and triangle meshes, whose triangles already touched at
/// the start are passed over; compounds are taken apart by the caller).
SweepResult SweepSphere(const btCollisionShape& shape, const btTransform& xf, const btVector3& from,
                        const btVector3& dir, btScalar length, btScalar radius, SweepHit& hit);

}  // namespace Engine::detail

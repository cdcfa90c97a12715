#include "engine/physics/ShapeSweep.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionShapes/btTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::detail {

namespace {

// The largest value stands for "no hit", so taking the minimum of several candidates prefers a
// real one.
constexpr btScalar kNone = std::numeric_limits<btScalar>::max();

/// Nearest entry of a ray into a sphere, or kNone. The ray must start outside.
btScalar RaySphere(const btVector3& p, const btVector3& d, btScalar maxT, const btVector3& c, btScalar r) {
    const btVector3 m = p - c;
    // With a unit direction the distance solves t^2 + 2bt + q = 0, and the smaller root is the
    // entry. From x = -5 towards +x, a unit sphere at the origin gives b = -5, q = 24, disc = 1
    // and t = 4.
    const btScalar b = m.dot(d);
    const btScalar q = m.length2() - r * r;
    if (q > 0 && b > 0) return kNone;  // outside and moving away
    const btScalar disc = b * b - q;
    if (disc < 0) return kNone;
    // Rounding can push the root of a start at the surface just below zero, so it is held at zero.
    const btScalar t = std::max(btScalar(0), -b - std::sqrt(disc));
    return t <= maxT ? t : kNone;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    // A segment of no length would divide by zero; either end is the answer.
    if (len2 <= 0) return a;
    // The fraction along the segment is held to its ends: 6 on a segment from 0 to 4 gives 1.5,
    // clamped to 1, so b is returned.
    const btScalar s = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
    return a + ab * s;
}

/// Nearest entry of a ray into a capsule (segment a-b, radius r), or kNone. The ray must start outside.
btScalar RayCapsule(const btVector3& p, const btVector3& d, btScalar maxT, const btVector3& a, const btVector3& b,
                    btScalar r) {
    // The capsule is two spheres joined by a cylinder. The end spheres come first, and the side
    // can only bring the result nearer.
    btScalar best = std::min(RaySphere(p, d, maxT, a, r), RaySphere(p, d, maxT, b, r));
    const btVector3 ab = b - a;
    const btScalar ab2 = ab.length2();
    if (ab2 <= 0) return best;
    // The side: an infinite cylinder, kept between the two end caps.
    const btVector3 ao = p - a;
    // Removing the part along the axis leaves a ray against a circle in the plane across it. The
    // shortened direction is no longer of unit length, hence the full quadratic below.
    const btVector3 dd = d - ab * (d.dot(ab) / ab2);
    const btVector3 mm = ao - ab * (ao.dot(ab) / ab2);
    const btScalar A = dd.length2();
    // A ray parallel to the axis cannot enter through the side, and A would be a divisor near
    // zero.
    if (A > btScalar(1e-12)) {
        const btScalar B = 2 * dd.dot(mm);
        const btScalar C = mm.length2() - r * r;
        const btScalar disc = B * B - 4 * A * C;
        if (disc >= 0) {
            const btScalar t = (-B - std::sqrt(disc)) / (2 * A);
            if (t >= 0 && t <= maxT && t < best) {
                const btScalar s = (ao + d * t).dot(ab) / ab2;
                // The cylinder has no ends of its own, so a hit beyond either cap centre is not on
                // the capsule; there the end spheres decide.
                if (s >= 0 && s <= 1) best = t;
            }
        }
    }
    return best;
}

SweepResult Finish(btScalar t, const btVector3& center, const btVector3& surface, btScalar shapeRadius,
                   const btVector3& fallbackNormal, SweepHit& hit) {
    (void)t;
    btVector3 n = center - surface;
    const btScalar len = n.length();
    // The normal points from the shape to the swept sphere's centre. When the two coincide there
    // is no direction to normalise, and the caller's fallback is used.
    n = len > btScalar(1e-7) ? n / len : fallbackNormal;
    hit.normal = n;
    // `surface` is a core point, the sphere's centre or a point on the capsule's axis, so the
    // contact lies shapeRadius out from it. Boxes and triangles pass a real surface point and
    // radius 0.
    hit.point = surface + n * shapeRadius;
    return SweepResult::Hit;
}

SweepResult SweepSphereShape(const btVector3& c, btScalar shapeR, const btVector3& p, const btVector3& d,
                             btScalar L, btScalar r, SweepHit& hit) {
    const btScalar R = shapeR + r;
    // Touching counts as overlap. It also ensures that RaySphere starts outside, as it requires.
    if ((p - c).length2() <= R * R) return SweepResult::Overlap;
    const btScalar t = RaySphere(p, d, L, c, R);
    if (t == kNone) return SweepResult::Miss;
    hit.distance = t;
    return Finish(t, p + d * t, c, shapeR, -d, hit);
}

SweepResult SweepCapsuleShape(const btVector3& a, const btVector3& b, btScalar shapeR, const btVector3& p,
                              const btVector3& d, btScalar L, btScalar r, SweepHit& hit) {
    const btScalar R = shapeR + r;
    // Measured from the axis segment, which covers the side and both caps in one test.
    if ((p - ClosestOnSegment(p, a, b)).length2() <= R * R) return SweepResult::Overlap;
    const btScalar t = RayCapsule(p, d, L, a, b, R);
    if (t == kNone) return SweepResult::Miss;
    hit.distance = t;
    const btVector3 center = p + d * t;
    return Finish(t, center, ClosestOnSegment(center, a, b), shapeR, -d, hit);
}

btVector3 Corner(const btVector3& h, int bits) {
    // Each set bit picks the positive side of its axis: 5 (x and z) gives (+x, -y, +z).
    return {bits & 1 ? h.x() : -h.x(), bits & 2 ? h.y() : -h.y(), bits & 4 ? h.z() : -h.z()};
}

/// A sphere swept against a box centred at the origin with half extents h (box space).
SweepResult SweepBoxLocal(const btVector3& h, const btVector3& p, const btVector3& d, btScalar L, btScalar r,
                          SweepHit& hit) {
    const btVector3 inside(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                           std::clamp(p.z(), -h.z(), h.z()));
    // Clamping gives the box point nearest to the start, so this tests the true rounded shape; the
    // grown box below has square corners and reaches farther.
    if ((p - inside).length2() <= r * r) return SweepResult::Overlap;

    // Entry into the box grown by r on every side (slabs).
    btScalar tmin = 0, tmax = L;
    // Stays -1 when the start is already within the grown box, which can happen beside an edge or
    // corner without touching the box.
    int entryAxis = -1;
    btScalar entrySign = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar e = h[i] + r;
        // With no motion along this axis the division would blow up. The ray is either outside
        // this slab for good or the axis sets no limit.
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (p[i] < -e || p[i] > e) return SweepResult::Miss;
            continue;
        }
        const btScalar inv = 1 / d[i];
        // With a half extent of 1, r = 0.5 and a start at x = -5 moving towards +x, the slab spans
        // -1.5 to 1.5 and is crossed from t = 3.5 to t = 6.5.
        btScalar t1 = (-e - p[i]) * inv, t2 = (e - p[i]) * inv;
        btScalar sign = -1;  // entering through the min face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The last slab entered is where the ray gets into the box, so its face supplies the
        // normal.
        if (t1 > tmin) {
            tmin = t1;
            entryAxis = i;
            entrySign = sign;
        }
        tmax = std::min(tmax, t2);
        // One slab is left before another is entered, so the ray passes by.
        if (tmin > tmax) return SweepResult::Miss;
    }
    const btVector3 q = p + d * tmin;
    int u = 0, v = 0;
    // u and v mark the axes on which the entry point lies past the min or max face of the original
    // box. With radius 0 both boxes are the same and rounding alone could set a bit, so the test
    // is skipped.
    if (r > 0)
        for (int i = 0; i < 3; ++i) {
            if (q[i] < -h[i]) u |= 1 << i;
            if (q[i] > h[i]) v |= 1 << i;
        }
    const int m = u | v;
    btScalar t = tmin;
    if (m == 7) {
        // Near a corner: the nearest of the three edges meeting there.
        const btVector3 c = Corner(h, v);
        // Flipping one bit of v gives the neighbouring corner along that axis. All three edges are
        // tried because the sphere may pass the corner itself and still meet one of them.
        t = std::min({RayCapsule(p, d, L, c, Corner(h, v ^ 1), r), RayCapsule(p, d, L, c, Corner(h, v ^ 2), r),
                      RayCapsule(p, d, L, c, Corner(h, v ^ 4), r)});
    } else if (m != 0 && (m & (m - 1)) != 0) {
        // Near an edge: the capsule around it.
        t = RayCapsule(p, d, L, Corner(h, u ^ 7), Corner(h, v), r);
    }
    if (t == kNone || t > L) return SweepResult::Miss;
    hit.distance = t;
    const btVector3 center = p + d * t;
    const btVector3 surface(std::clamp(center.x(), -h.x(), h.x()), std::clamp(center.y(), -h.y(), h.y()),
                            std::clamp(center.z(), -h.z(), h.z()));
    btVector3 face(0, 0, 0);
    // Used when the centre ends on the surface itself, as with radius 0, where no direction can be
    // taken from it.
    if (entryAxis >= 0) face[entryAxis] = entrySign;
    return Finish(t, center, surface, 0, face, hit);
}

/// A sphere swept against one triangle (either side). Overlap when it touches the triangle where it
/// starts: such a triangle is passed over, as the general routine reports it at no distance.
SweepResult SweepTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& p,
                          const btVector3& d, btScalar L, btScalar r, SweepHit& hit) {
    const btVector3 wound = (b - a).cross(c - a);  // the winding's normal, for the inside tests
    const btScalar area2 = wound.length();
    auto onTriangle = [&](const btVector3& q) {
        // The point is inside when it lies on the inner side of all three edges. Comparing with
        // the triangle's own winding makes this work for either winding.
        return (b - a).cross(q - a).dot(wound) >= 0 && (c - b).cross(q - b).dot(wound) >= 0 &&
               (a - c).cross(q - c).dot(wound) >= 0;
    };
    btVector3 n(0, 0, 0);  // towards the start's side
    btScalar side = 0;
    bool inside = false;
    // A triangle squeezed to a line has no usable normal. Its face tests are skipped and only its
    // edges can be hit.
    if (area2 > btScalar(1e-12)) {
        n = wound / area2;
        side = (p - a).dot(n);
        if (side < 0) {
            n = -n;
            side = -side;
        }
        inside = onTriangle(p - n * side);  // the start projected onto the plane
    }
    const btScalar r2 = r * r;
    // The start touches if it is close enough above the face or to any edge; the edges cover
    // starts that project outside the triangle.
    if ((inside && side <= r) || (p - ClosestOnSegment(p, a, b)).length2() <= r2 ||
        (p - ClosestOnSegment(p, b, c)).length2() <= r2 || (p - ClosestOnSegment(p, c, a)).length2() <= r2)
        return SweepResult::Overlap;
    // The face first: where the sphere first meets the plane, if that point lies on the triangle.
    const btScalar approach = -d.dot(n);
    if (area2 > btScalar(1e-12) && approach > 0) {
        const btScalar t = (side - r) / approach;
        // The plane is met when the gap is down to r: side 5, r 1 and approach 0.5 give t = 8. A
        // negative t means that the sphere already cuts the plane beside the triangle, so only an
        // edge can be met.
        if (t >= 0 && t <= L) {
            // From the centre, r back along the normal is the contact point on the plane.
            const btVector3 q = p + d * t - n * r;
            if (onTriangle(q)) {
                hit.distance = t;
                hit.normal = n;
                hit.point = q;
                return SweepResult::Hit;
            }
        }
    }
    // Otherwise an edge or a corner.
    const btVector3* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    btScalar best = kNone;
    int edge = -1;
    for (int i = 0; i < 3; ++i) {
        // Each edge is a capsule of radius r, whose end caps also cover the corners.
        const btScalar t = RayCapsule(p, d, L, *ends[i][0], *ends[i][1], r);
        if (t < best) {
            best = t;
            edge = i;
        }
    }
    if (edge < 0 || best > L) return SweepResult::Miss;
    hit.distance = best;
    const btVector3 center = p + d * best;
    return Finish(best, center, ClosestOnSegment(center, *ends[edge][0], *ends[edge][1]), 0, n, hit);
}

/// The nearest hit among a mesh's triangles near the sweep (mesh space).
class TriangleSweep final : public btTriangleCallback {
public:
    TriangleSweep(const btVector3& p, const btVector3& d, btScalar L, btScalar r) : p_(p), d_(d), reach_(L), r_(r) {}
    void processTriangle(btVector3* v, int, int) override {
        SweepHit h;
        // Bullet calls this for each candidate triangle, in no order of distance. Those touched at
        // the start are skipped, so a mesh can still be hit farther along.
        if (SweepTriangle(v[0], v[1], v[2], p_, d_, reach_, r_, h) != SweepResult::Hit || h.distance <= 0) return;
        // Shortening the reach makes later triangles count only if they are no farther than the
        // best so far.
        reach_ = h.distance;
        best = h;
        found = true;
    }
    SweepHit best;
    bool found = false;

private:
    btVector3 p_, d_;
    btScalar reach_, r_;
};

/// A mesh of a few triangles (a floor tile, a step) is swept triangle by triangle, each tried against
/// the sweep's box first: cheaper than walking its tree, which fetches every triangle it reports through
/// the mesh's interface one by one. False for a larger mesh (or one stored other than as floats and
/// 32-bit indices): its tree serves.
bool SweepSmallMesh(const btTriangleMeshShape& mesh, btTriangleCallback& sweep, const btVector3& lo, const btVector3& hi) {
    constexpr int kSmall = 64;
    const auto* array = dynamic_cast<const btTriangleIndexVertexArray*>(mesh.getMeshInterface());
    if (!array) return false;
    const IndexedMeshArray& parts = const_cast<btTriangleIndexVertexArray*>(array)->getIndexedMeshArray();
    int triangles = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const btIndexedMesh& m = parts[i];
        if (m.m_vertexType != PHY_FLOAT || m.m_indexType != PHY_INTEGER) return false;
        triangles += m.m_numTriangles;
    }
    if (triangles > kSmall) return false;
    const btVector3& scale = array->getScaling();
    for (int i = 0; i < parts.size(); ++i) {
        const btIndexedMesh& m = parts[i];
        for (int t = 0; t < m.m_numTriangles; ++t) {
            const auto* index = reinterpret_cast<const int*>(m.m_triangleIndexBase + t * m.m_triangleIndexStride);
            btVector3 v[3];
            for (int k = 0; k < 3; ++k) {
                const auto* f = reinterpret_cast<const float*>(m.m_vertexBase + index[k] * m.m_vertexStride);
                v[k] = btVector3(f[0], f[1], f[2]) * scale;
            }
            btVector3 tlo = v[0], thi = v[0];
            tlo.setMin(v[1]);
            tlo.setMin(v[2]);
            thi.setMax(v[1]);
            thi.setMax(v[2]);
            if (TestAabbAgainstAabb2(tlo, thi, lo, hi)) sweep.processTriangle(v, i, t);
        }
    }
    return true;
}

}  // namespace

SweepResult SweepSphere(const btCollisionShape& shape, const btTransform& xf, const btVector3& from,
                        const btVector3& dir, btScalar length, btScalar radius, SweepHit& hit) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return SweepSphereShape(xf.getOrigin(), static_cast<const btSphereShape&>(shape).getRadius(), from, dir,
                                    length, radius, hit);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis(0, 0, 0);
            axis[cap.getUpAxis()] = cap.getHalfHeight();
            const btVector3 a = xf(-axis), b = xf(axis);
            return SweepCapsuleShape(a, b, cap.getRadius(), from, dir, length, radius, hit);
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btMatrix3x3& basis = xf.getBasis();
            const btVector3 p = basis.transpose() * (from - xf.getOrigin());
            const btVector3 d = basis.transpose() * dir;
            const SweepResult result = SweepBoxLocal(box.getHalfExtentsWithMargin(), p, d, length, radius, hit);
            if (result == SweepResult::Hit) {
                hit.point = xf(hit.point);
                hit.normal = basis * hit.normal;
            }
            return result;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            // Rigid frames only (meshes carry their scale in their vertices), so distances hold in mesh space.
            const auto& mesh = static_cast<const btConcaveShape&>(shape);
            const btTransform inv = xf.inverse();
            const btVector3 p = inv(from);
            const btVector3 d = inv.getBasis() * dir;
            const btScalar r = radius + mesh.getMargin();
            const btVector3 end = p + d * length;
            const btVector3 grow(r, r, r);
            btVector3 lo = p, hi = p;
            lo.setMin(end);
            hi.setMax(end);
            TriangleSweep sweep(p, d, length, r);
            if (!SweepSmallMesh(static_cast<const btTriangleMeshShape&>(shape), sweep, lo - grow, hi + grow))
                mesh.processAllTriangles(&sweep, lo - grow, hi + grow);
            if (!sweep.found) return SweepResult::Miss;
            hit = sweep.best;
            hit.point = xf(hit.point);
            hit.normal = xf.getBasis() * hit.normal;
            return SweepResult::Hit;
        }
        default:
            return SweepResult::Unsupported;
    }
}

}  // namespace Engine::detail

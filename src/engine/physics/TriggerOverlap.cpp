#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace Engine::detail {

bool ConvexShapesTouch(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    // GJK on the shapes without their margins, then the margins: no penetration depth is needed.
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, r))
        return r.distance <= a->getMarginNonVirtual() + b->getMarginNonVirtual();
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    // GJK gave up (degenerate shapes): the full routine decides.
    return btGjkEpaSolver2::Penetration(a, ta, b, tb, guess, r);
}

namespace {

/// Whether `other`, at `local` in the box's own space, lies wholly inside the box.
bool WhollyInsideBox(const btBoxShape* box, const btCollisionShape* other, const btTransform& local) {
    if (other->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;  // nothing to be inside
    btVector3 lo, hi;
    other->getAabb(local, lo, hi);  // a bound, never too small
    // The bare box: inside it is inside the box as GJK sees it too (corners rounded by the margin).
    const btVector3 half = box->getHalfExtentsWithoutMargin();
    return lo.x() >= -half.x() && lo.y() >= -half.y() && lo.z() >= -half.z() && hi.x() <= half.x() &&
           hi.y() <= half.y() && hi.z() <= half.z();
}

/// Squared distance from a point to a box centred at the origin with half extents h.
btScalar BoxDistance2(const btVector3& h, const btVector3& p) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::abs(p[i]) - h[i];
        if (out > 0) d2 += out * out;
    }
    return d2;
}

/// Whether a sphere or a capsule, at `local` in the box's own space, touches the box.
bool RoundTouchesBox(const btBoxShape* box, const btConvexShape* round, const btTransform& local) {
    // GJK's view: the bare shapes (the box less its margin, the sphere's centre, the capsule's axis)
    // within the sum of the margins of each other.
    const btVector3 h = box->getHalfExtentsWithoutMargin();
    btVector3 a = local.getOrigin(), b = a;
    btScalar reach = box->getMargin();
    if (round->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* capsule = static_cast<const btCapsuleShape*>(round);
        btVector3 axis(0, 0, 0);
        axis[capsule->getUpAxis()] = capsule->getHalfHeight();
        a = local(-axis);
        b = local(axis);
        reach += capsule->getRadius();
    } else {
        reach += static_cast<const btSphereShape*>(round)->getRadius();
    }
    const btScalar reach2 = reach * reach;
    // The squared distance from the box along the axis is convex: golden-section search for its least
    // value, stopping as soon as any point is within reach.
    auto at = [&](btScalar t) { return BoxDistance2(h, a + (b - a) * t); };
    if (at(0) <= reach2 || at(1) <= reach2) return true;
    if ((b - a).length2() == 0) return false;
    constexpr btScalar kGolden = btScalar(0.6180339887);
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    btScalar f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 40; ++i) {
        if (f1 <= reach2 || f2 <= reach2) return true;
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = at(x2);
        }
    }
    return std::min(f1, f2) <= reach2;
}

/// Whether two boxes (half extents ha and hb, b placed at `rel` in a's space) overlap: no separating
/// axis among the 15 of two boxes.
bool BoxesOverlap(const btVector3& ha, const btVector3& hb, const btTransform& rel) {
    const btMatrix3x3& r = rel.getBasis();  // b's axes as columns, in a's space
    const btVector3 t = rel.getOrigin();
    btMatrix3x3 abs;
    constexpr btScalar kParallel = btScalar(1e-6);  // keeps the cross axes of parallel edges honest
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) abs[i][j] = std::abs(r[i][j]) + kParallel;
    for (int i = 0; i < 3; ++i) {  // a's faces
        const btScalar rb = hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2];
        if (std::abs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {  // b's faces
        const btScalar ra = ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {  // edge by edge
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
            const btScalar rb = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool BoxShortCut(const btCollisionShape* box, const btTransform& tb, const btCollisionShape* other, const btTransform& to,
                 bool& touch) {
    if (box->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const auto* b = static_cast<const btBoxShape*>(box);
    const btTransform local = tb.inverseTimes(to);  // the other in the box's own space
    if (WhollyInsideBox(b, other, local)) {
        touch = true;
        return true;
    }
    const int type = other->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
        // GJK's boxes are the bare ones rounded by the two margins: apart if even the bare boxes grown
        // by both margins are; touching if the bare boxes themselves overlap; only between the two is
        // the general test asked.
        const auto* o = static_cast<const btBoxShape*>(other);
        const btVector3 ha = b->getHalfExtentsWithoutMargin(), ho = o->getHalfExtentsWithoutMargin();
        const btScalar margins = b->getMargin() + o->getMargin();
        if (!BoxesOverlap(ha + btVector3(margins, margins, margins), ho, local)) {
            touch = false;
            return true;
        }
        if (BoxesOverlap(ha, ho, local)) {
            touch = true;
            return true;
        }
        return false;
    }
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return false;
    touch = RoundTouchesBox(b, static_cast<const btConvexShape*>(other), local);
    return true;
}

namespace {

/// Whether a box centred at the origin with half extents h overlaps the triangle (box space): no
/// separating axis among the box's faces, the triangle's plane and the nine edge crossings.
bool BoxOverlapsTriangle(const btVector3& h, const btVector3& a, const btVector3& b, const btVector3& c) {
    for (int i = 0; i < 3; ++i)
        if (std::min({a[i], b[i], c[i]}) > h[i] || std::max({a[i], b[i], c[i]}) < -h[i]) return false;
    const btVector3 n = (b - a).cross(c - a);
    if (std::abs(n.dot(a)) > h.x() * std::abs(n.x()) + h.y() * std::abs(n.y()) + h.z() * std::abs(n.z())) return false;
    const btVector3 edges[3] = {b - a, c - b, a - c};
    for (const btVector3& e : edges)
        for (int i = 0; i < 3; ++i) {
            btVector3 axis(0, 0, 0);  // box axis i crossed with the edge
            axis[(i + 1) % 3] = -e[(i + 2) % 3];
            axis[(i + 2) % 3] = e[(i + 1) % 3];
            const btScalar pa = axis.dot(a), pb = axis.dot(b), pc = axis.dot(c);
            const btScalar r = h.x() * std::abs(axis.x()) + h.y() * std::abs(axis.y()) + h.z() * std::abs(axis.z());
            if (std::min({pa, pb, pc}) > r || std::max({pa, pb, pc}) < -r) return false;
        }
    return true;
}

class TouchingTriangle final : public btTriangleCallback {
public:
    TouchingTriangle(const btConvexShape* convex, const btTransform& tc, const btTransform& tm, btScalar margin)
        : convex_(convex), tc_(tc), tm_(tm), margin_(margin) {
        if (convex->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(convex);
            box_ = true;
            bare_ = box->getHalfExtentsWithoutMargin();
            const btScalar m = box->getMargin() + margin;
            grown_ = bare_ + btVector3(m, m, m);
            meshToBox_ = tc.inverseTimes(tm);
        }
    }
    void processTriangle(btVector3* v, int, int) override {
        if (found) return;
        if (box_) {
            // As between two boxes: apart past the grown box, touching inside the bare one.
            const btVector3 a = meshToBox_(v[0]), b = meshToBox_(v[1]), c = meshToBox_(v[2]);
            if (!BoxOverlapsTriangle(grown_, a, b, c)) return;
            if (BoxOverlapsTriangle(bare_, a, b, c)) {
                found = true;
                return;
            }
        }
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(margin_);
        found = ConvexShapesTouch(convex_, tc_, &triangle, tm_);
    }
    bool found = false;

private:
    const btConvexShape* convex_;
    const btTransform& tc_;
    const btTransform& tm_;
    btScalar margin_;
    bool box_ = false;
    btVector3 bare_{0, 0, 0}, grown_{0, 0, 0};
    btTransform meshToBox_;
};

}  // namespace

bool ConvexTouchesConcave(const btConvexShape* convex, const btTransform& tc, const btConcaveShape* concave,
                          const btTransform& tm) {
    // The triangles near the convex shape's box, in the mesh's own space.
    btVector3 lo, hi;
    convex->getAabb(tm.inverse() * tc, lo, hi);
    TouchingTriangle callback(convex, tc, tm, concave->getMargin());
    concave->processAllTriangles(&callback, lo, hi);
    return callback.found;
}

}  // namespace Engine::detail

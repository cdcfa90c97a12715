#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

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

bool WhollyInsideBox(const btBoxShape* box, const btTransform& tb, const btCollisionShape* other, const btTransform& to) {
    if (other->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;  // nothing to be inside
    btVector3 lo, hi;
    other->getAabb(tb.inverseTimes(to), lo, hi);  // in the box's own space (a bound, never too small)
    const btVector3 half = box->getHalfExtentsWithMargin();
    return lo.x() >= -half.x() && lo.y() >= -half.y() && lo.z() >= -half.z() && hi.x() <= half.x() &&
           hi.y() <= half.y() && hi.z() <= half.z();
}

namespace {

class TouchingTriangle final : public btTriangleCallback {
public:
    TouchingTriangle(const btConvexShape* convex, const btTransform& tc, const btTransform& tm, btScalar margin)
        : convex_(convex), tc_(tc), tm_(tm), margin_(margin) {}
    void processTriangle(btVector3* v, int, int) override {
        if (found) return;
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

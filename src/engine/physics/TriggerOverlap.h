#pragma once
// Whether two shapes touch, and which parts of them: all that a trigger needs to know. Bullet's own
// contact generation would find deepest points and fill a manifold for every trigger pair, which
// for a character standing inside a checkpoint's box (or a platform's mesh inside it) costs more
// than the solid contacts of the whole crowd.
#include <btBulletDynamicsCommon.h>

namespace Engine::detail {

/// Calls `hit(partA, partB)` once for each pair of parts of `a` at `ta` and `b` at `tb` that touch or
/// cross (parts are the children of compounds, -1 for a shape that is not one). Convex shapes,
/// triangle meshes and compounds of them; two meshes never meet (as in the simulation).
template <class Hit>
void ForEachTouchingPart(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                         const btTransform& tb, Hit&& hit, int partA = -1, int partB = -1);

bool ConvexShapesTouch(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb);
/// A convex shape against a mesh (or another concave shape: a plane, an empty shape).
bool ConvexTouchesConcave(const btConvexShape* convex, const btTransform& tc, const btConcaveShape* concave,
                          const btTransform& tm);
/// Decides the pair at once, into `touch`, where `box` is a box and the answer is plain without GJK
/// (and the same as GJK's, the box's corners rounded by its margin as GJK sees them): the other lies
/// wholly inside the bare box (most trigger pairs are a character standing well inside a zone), is a
/// sphere or a capsule, or is a box clearly apart or clearly crossing. False (and `touch` untouched)
/// otherwise.
bool BoxShortCut(const btCollisionShape* box, const btTransform& tb, const btCollisionShape* other, const btTransform& to,
                 bool& touch);

template <class Hit>
void ForEachTouchingPart(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                         const btTransform& tb, Hit&& hit, int partA, int partB) {
    if (a->isCompound() || b->isCompound()) {
        const bool first = a->isCompound();
        const auto* compound = static_cast<const btCompoundShape*>(first ? a : b);
        const btTransform& tc = first ? ta : tb;
        const btCollisionShape* other = first ? b : a;
        const btTransform& to = first ? tb : ta;
        btVector3 omin, omax;
        other->getAabb(to, omin, omax);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            const btTransform tchild = tc * compound->getChildTransform(i);
            btVector3 cmin, cmax;
            child->getAabb(tchild, cmin, cmax);
            if (!TestAabbAgainstAabb2(cmin, cmax, omin, omax)) continue;
            if (first) ForEachTouchingPart(child, tchild, other, to, hit, i, partB);
            else ForEachTouchingPart(other, to, child, tchild, hit, partA, i);
        }
        return;
    }
    bool touch = false;
    if (BoxShortCut(a, ta, b, tb, touch) || BoxShortCut(b, tb, a, ta, touch)) {
        // decided without GJK
    } else if (a->isConvex() && b->isConvex()) {
        touch = ConvexShapesTouch(static_cast<const btConvexShape*>(a), ta, static_cast<const btConvexShape*>(b), tb);
    } else if (a->isConvex() && b->isConcave()) {
        touch = ConvexTouchesConcave(static_cast<const btConvexShape*>(a), ta, static_cast<const btConcaveShape*>(b), tb);
    } else if (a->isConcave() && b->isConvex()) {
        touch = ConvexTouchesConcave(static_cast<const btConvexShape*>(b), tb, static_cast<const btConcaveShape*>(a), ta);
    }
    if (touch) hit(partA, partB);
}

}  // namespace Engine::detail

// Queries of the physics world. They walk the broadphase trees with their own stacks and test each
// candidate with Bullet's single-object routines, so a sphere cast touches no shared mutable state
// and batches can run on several threads at once.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeSweep.h"

namespace Engine::detail {

namespace {

// The default maxDistance is infinity, and scaling a direction by it would give infinite end
// points, or NaN on an axis where the direction is 0. Clamped, an endless cast covers 100000 units
// and a hit fraction of 0.25 means 25000 units.
constexpr float kLongestQuery = 1.0e5f;  // stands in for an endless ray
constexpr int kSerialBelow = 256;        // smaller batches cast on the caller: waking workers costs more (measured)
constexpr int kCastsPerThread = 24;       // fewer than this per thread and waking one costs more than it saves

// Null when an object carries no handle; the query visitors skip such objects.
const PhysicsHandle* HandleOf(const btCollisionObject* o) {
    return static_cast<const PhysicsHandle*>(o->getUserPointer());
}

// Masking the layer with 31 keeps the shift inside 0..31, and the unsigned cast avoids shifting a
// negative mask. Layer 3 under mask 8 gives 8 >> 3 = 1, so it passes.
bool InMask(int32_t mask, const Collider& c) { return (static_cast<uint32_t>(mask) >> (c.gameObject().layer() & 31)) & 1u; }

/// Visits the broadphase leaves whose boxes, grown by `extent`, the segment from..to crosses.
template <class F>
void SweepLeaves(const btDbvtBroadphase& bp, const btVector3& from, const btVector3& to, const btVector3& extent, F&& visit) {
    // Bullet's tree walk reports leaves through a virtual Process, so this adapter forwards each
    // leaf's collision object to the callable. It holds a pointer to `visit`, which outlives the
    // walk.
    struct Policy : btDbvt::ICollide {
        F* fn;
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btDbvtProxy*>(leaf->data);
            (*fn)(static_cast<btCollisionObject*>(proxy->m_clientObject));
        }
    } policy;
    policy.fn = &visit;
    btVector3 dir = to - from;
    const btScalar length = dir.length();
    // With radius 0.5 the extent is about 0.87 long, so sweeps up to about 3.46 units take the box
    // path. A ray has zero extent and goes on to the ray walk. A diagonal sweep's box may also
    // take in leaves off the path, which costs time but not correctness, since the visitor tests
    // the real shapes.
    if (length <= 4 * extent.length()) {
        // A short sweep (a ground probe): the box round all of it finds the same leaves, and testing
        // boxes against a box is cheaper than slabs against a ray.
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        const btDbvtVolume volume = btDbvtVolume::FromMM(lo - extent, hi + extent);
        // The broadphase keeps two trees, one for moving and one for resting proxies; walking just
        // one would lose objects.
        for (const btDbvt& tree : bp.m_sets) tree.collideTV(tree.m_root, volume, policy);
        return;
    }
    if (length > 0) dir /= length;
    btVector3 inv;
    // The large value stands in for 1/0 on an axis the sweep does not move along. Because `dir`
    // has unit length, the slab distances come out in world units and can be compared with
    // `length`.
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    unsigned int signs[3] = {inv[0] < 0, inv[1] < 0, inv[2] < 0};
    // One stack per thread lets casts run in parallel and reuses its memory between calls. The
    // visitor must not start the same kind of sweep again on this thread, as that would overwrite
    // the entries still being walked.
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    for (const btDbvt& tree : bp.m_sets)
        tree.rayTestInternal(tree.m_root, from, to, inv, signs, length, -extent, extent, stack, policy);
}

template <class F>
void BoxLeaves(const btDbvtBroadphase& bp, const btVector3& min, const btVector3& max, F&& visit) {
    struct Policy : btDbvt::ICollide {
        F* fn;
        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btDbvtProxy*>(leaf->data);
            (*fn)(static_cast<btCollisionObject*>(proxy->m_clientObject));
        }
    } policy;
    policy.fn = &visit;
    const btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
    for (const btDbvt& tree : bp.m_sets) tree.collideTV(tree.m_root, volume, policy);
}

/// Keeps the nearest hit; hits at the very start are overlaps there and do not count.
struct NearestSweep final : btCollisionWorld::ConvexResultCallback {
    // Must be set to the candidate's handle before each test: the callback uses it to turn a part
    // index into a collider.
    const PhysicsHandle* handle = nullptr;
    int part = -1;  // the shape part being tested (>= 0 when a compound is taken apart)
    int32_t mask = 0;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Fractions run from 0 at the start to 1 at the end of the sweep. After a hit at 0.4, one
        // at 0.6 is dropped, and so is a second one at 0.4: on a tie the first stays.
        if (r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // The part index of a compound takes precedence, because a triangle index reported for one
        // of its children would not name the child. Without either, -1 is passed.
        Collider* c = PhysicsWorld::PartCollider(*handle, part >= 0 ? part : r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        // Returning the fraction unchanged keeps a filtered-out collider from hiding one behind
        // it.
        if (!c || !InMask(mask, *c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return m_closestHitFraction;
    }
};

struct RayHits final : btCollisionWorld::RayResultCallback {
    const PhysicsHandle* handle = nullptr;
    int part = -1;
    int32_t mask = 0;
    bool collectAll = false;
    struct Hit {
        Collider* collider;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;  // nearest only, unless collecting all (then one per collider)

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not report it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        Collider* c = PhysicsWorld::PartCollider(*handle, part >= 0 ? part : r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Add(c, r.m_hitFraction, n);
    }
    // Shared by Bullet's callback and the direct sweep in Raycast, so both follow the same mask
    // and nearest-hit rules.
    btScalar Add(Collider* c, btScalar fraction, const btVector3& n) {
        if (!InMask(mask, *c)) return m_closestHitFraction;
        if (!collectAll) {
            if (fraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = fraction;
            hits.assign(1, {c, fraction, n});
            return m_closestHitFraction;
        }
        // Here m_closestHitFraction is never lowered, so colliders behind the first hit are still
        // found. A mesh crossed at 0.3 and 0.7 keeps the single entry at 0.3, whichever triangle
        // is reported first.
        auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == c; });
        if (it == hits.end()) hits.push_back({c, fraction, n});
        else if (fraction < it->fraction) *it = {c, fraction, n};
        return m_closestHitFraction;
    }
};

// Gathers the distinct colliders that touch the probe sphere. `handle` has to match the object
// being tested, while `out` builds up over the whole query.
struct OverlapHits final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    const PhysicsHandle* handle = nullptr;
    int32_t mask = 0;
    std::vector<Collider*>* out = nullptr;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports contact points for surfaces that are close but still apart; those
        // are dropped, while exact touching (distance 0) counts.
        if (cp.getDistance() > 0) return 0;
        // The probe can arrive as either side of the pair, so the part index is taken from the
        // side that is not the probe.
        const int part = w0->getCollisionObject() == probe ? index1 : index0;
        (void)w1;
        Collider* c = PhysicsWorld::PartCollider(*handle, part);
        // One collider can yield several contact points, hence the search before adding it.
        if (c && InMask(mask, *c) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

}  // namespace

namespace {
/// Runs `test(shape, worldTransform, part)` on a collision object's shape, or on each part of a compound.
template <class F>
void ForEachPart(const btCollisionObject& o, F&& test) {
    // Taking a compound apart gives each child its own world transform and an index that leads
    // back to its collider. A lone shape is passed with part -1. Only one level is opened.
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(compound->getChildShape(i), o.getWorldTransform() * compound->getChildTransform(i), i);
    } else {
        test(shape, o.getWorldTransform(), -1);
    }
}
}  // namespace

// Finds candidates in the broadphase, sweeps each shape part directly and falls back to Bullet for
// shapes the direct sweep does not support. It keeps its working state in locals and does not sync
// the world, so the caller must do that first, as SphereCastBatch does.
bool PhysicsWorld::SphereCast(const SphereCastCommand& cmd, RaycastHit& hit) const {
    // Cleared before any early return, so a miss never leaves an earlier result in a reused slot.
    hit = RaycastHit{};
    const float len = glm::length(cmd.direction);
    // The negated comparison also rejects a NaN distance.
    if (len <= 0 || !(cmd.distance > 0)) return false;
    const glm::vec3 dir = cmd.direction / len;
    const float distance = std::min(cmd.distance, kLongestQuery);
    const float radius = std::max(cmd.radius, 1e-4f);
    const btVector3 origin = ToBt(cmd.origin), btDir = ToBt(dir);
    const btTransform from(btQuaternion::getIdentity(), origin);
    const btTransform to(btQuaternion::getIdentity(), origin + btDir * distance);
    const bool triggers = WantsTriggers(cmd.queryTriggerInteraction);

    NearestSweep best;  // closest so far, as a fraction of the distance
    best.mask = cmd.layerMask;
    btSphereShape sphere(radius);
    SweepLeaves(*broadphase_, from.getOrigin(), to.getOrigin(), btVector3(radius, radius, radius), [&](btCollisionObject* o) {
        const PhysicsHandle* h = HandleOf(o);
        if (!h || (h->kind == ObjectKind::Trigger && !triggers)) return;
        // An early way out for objects with a single collider. A body's handle names no collider,
        // so its parts are checked against the mask one by one further down.
        if (h->collider && !InMask(cmd.layerMask, *h->collider)) return;
        best.handle = h;
        ForEachPart(*o, [&](const btCollisionShape* shape, const btTransform& xf, int part) {
            SweepHit sweep;
            // Each hit shortens what is left to search: over 20 units, a hit at 5 stores fraction
            // 0.25, and the next part is swept for 5 units.
            const btScalar reach = best.m_closestHitFraction * distance;
            switch (SweepSphere(*shape, xf, origin, btDir, reach, radius, sweep)) {
                case SweepResult::Hit: {
                    Collider* c = PartCollider(*h, part);
                    if (!c || !InMask(cmd.layerMask, *c) || sweep.distance <= 0) return;
                    // Stored as a fraction of the full distance so that direct hits and those from
                    // Bullet's callback compare on one scale.
                    best.m_closestHitFraction = sweep.distance / distance;
                    best.collider = c;
                    best.normal = sweep.normal;
                    best.point = sweep.point;
                    return;
                }
                case SweepResult::Unsupported:
                    // Bullet's convex cast below is meant for convex or concave shapes; a compound
                    // nested inside a compound is neither and is skipped.
                    if (!shape->isConvex() && !shape->isConcave()) return;
                    // Tells the callback which child is being tested; it is reset afterwards so
                    // that the index cannot leak into the next object.
                    best.part = part;
                    btCollisionWorld::objectQuerySingle(&sphere, from, to, o, shape, xf, best, 0);
                    best.part = -1;
                    return;
                default:
                    return;  // a miss, or overlapping where the sweep starts
            }
        });
    });
    if (!best.collider) return false;
    hit.collider = best.collider;
    hit.distance = best.m_closestHitFraction * distance;
    hit.normal = ToGlm(best.normal.safeNormalize());
    hit.point = ToGlm(best.point);
    return true;
}

// Casts a ray as a sphere sweep of radius 0, with Bullet's ray test as the fallback. Both outputs
// may be null; passing `all` switches from nearest hit to one hit per collider, and results are
// appended to it without clearing it.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int32_t mask,
                           QueryTriggerInteraction qti, RaycastHit* hit, std::vector<RaycastHit>* all) const {
    if (hit) *hit = RaycastHit{};
    const float len = glm::length(direction);
    if (len <= 0 || !(maxDistance > 0)) return false;
    const glm::vec3 dir = direction / len;
    const float distance = std::min(maxDistance, kLongestQuery);
    const btVector3 btOrigin = ToBt(origin), btDir = ToBt(dir);
    const btTransform from(btQuaternion::getIdentity(), btOrigin);
    const btTransform to(btQuaternion::getIdentity(), btOrigin + btDir * distance);
    const bool triggers = WantsTriggers(qti);

    RayHits hits;
    hits.mask = mask;
    hits.collectAll = all != nullptr;
    SweepLeaves(*broadphase_, from.getOrigin(), to.getOrigin(), btVector3(0, 0, 0), [&](btCollisionObject* o) {
        const PhysicsHandle* h = HandleOf(o);
        if (!h || (h->kind == ObjectKind::Trigger && !triggers)) return;
        if (h->collider && !InMask(mask, *h->collider)) return;
        hits.handle = h;
        ForEachPart(*o, [&](const btCollisionShape* shape, const btTransform& xf, int part) {
            SweepHit sweep;
            // When collecting, every part is tested over the full length; otherwise the nearest
            // hit so far limits the reach.
            const btScalar reach = (hits.collectAll ? btScalar(1) : hits.m_closestHitFraction) * distance;
            switch (SweepSphere(*shape, xf, btOrigin, btDir, reach, 0, sweep)) {
                case SweepResult::Hit:
                    if (Collider* c = PartCollider(*h, part); c && sweep.distance > 0)
                        hits.Add(c, sweep.distance / distance, sweep.normal);
                    return;
                case SweepResult::Unsupported:
                    hits.part = part;
                    btCollisionWorld::rayTestSingle(from, to, o, shape, xf, hits);
                    hits.part = -1;
                    return;
                default:
                    return;
            }
        });
    });
    if (hits.hits.empty()) return false;
    // Hits were gathered in tree order, which says nothing about distance. `hit` takes the front
    // entry, so the sort must come first.
    std::sort(hits.hits.begin(), hits.hits.end(), [](const RayHits::Hit& a, const RayHits::Hit& b) { return a.fraction < b.fraction; });
    auto toHit = [&](const RayHits::Hit& h) {
        RaycastHit r;
        r.collider = h.collider;
        r.distance = h.fraction * distance;
        r.point = origin + dir * r.distance;
        btVector3 n = h.normal;
        r.normal = ToGlm(n.safeNormalize());
        return r;
    };
    if (hit) *hit = toHit(hits.hits.front());
    if (all)
        for (const auto& h : hits.hits) all->push_back(toHit(h));
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& p, float radius, int32_t mask,
                                                   QueryTriggerInteraction qti, bool firstOnly) const {
    std::vector<Collider*> out;
    // Rejects negative and NaN radii. Zero is allowed and tested as a tiny sphere.
    if (!(radius >= 0)) return out;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // A temporary object that is never added to the world, so other queries cannot find it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
    const bool triggers = WantsTriggers(qti);
    OverlapHits cb;
    cb.probe = &probe;
    cb.mask = mask;
    cb.out = &out;
    const btVector3 r(radius, radius, radius);
    BoxLeaves(*broadphase_, ToBt(p) - r, ToBt(p) + r, [&](btCollisionObject* o) {
        // The tree walk cannot be stopped from here, so the remaining leaves are just skipped. The
        // list may still hold more than one collider if a single body supplied several.
        if (firstOnly && !out.empty()) return;
        const PhysicsHandle* h = HandleOf(o);
        if (!h || (h->kind == ObjectKind::Trigger && !triggers)) return;
        if (h->collider && !InMask(mask, *h->collider)) return;
        cb.handle = h;
        // This goes through the world's own dispatcher, which is shared state, so unlike
        // SphereCast it must not run on several threads at once.
        world_->contactPairTest(&probe, o, cb);
    });
    return out;
}

int PhysicsWorld::workerCount() {
    // The pool is created on first use, so a program that never casts a large batch or asks for
    // the count starts no threads here.
    if (!pool_) pool_ = std::make_unique<WorkerPool>(WorkerPool::DefaultWorkerCount());
    return pool_->workerCount();
}

void PhysicsWorld::SphereCastBatch(std::span<const SphereCastCommand> commands, std::span<RaycastHit> results) {
    if (results.size() < commands.size()) {
        Log::Error("SphereCastBatch: {0} commands but room for {1} results; nothing cast", commands.size(), results.size());
        return;
    }
    if (commands.empty()) return;
    // Done once on the calling thread before any cast, so the workers read a world that is already
    // up to date.
    SyncForQuery();
    const int n = static_cast<int>(commands.size());
    if (n < kSerialBelow) {
        for (int i = 0; i < n; ++i) SphereCast(commands[static_cast<size_t>(i)], results[static_cast<size_t>(i)]);
        return;
    }
    // The calling thread counts as one more. The workerCount() call also creates the pool, so it
    // has to come before pool_ is used below.
    const int threads = workerCount() + 1;
    // Aims at about four blocks per thread to even out casts of unequal cost. With 7 workers and
    // 1024 commands that is 1024 / (8 * 4) = 32 casts per block; the floor of 4 matters with many
    // threads.
    const int grain = std::max(4, n / (threads * 4));
    pool_->ParallelFor(n, grain, kCastsPerThread, [&](int begin, int end) {
        // Each index writes its own result slot and nothing else that is shared, so no lock is
        // needed.
        for (int i = begin; i < end; ++i) SphereCast(commands[static_cast<size_t>(i)], results[static_cast<size_t>(i)]);
    });
}

}  // namespace Engine::detail

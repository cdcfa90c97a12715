/*
 * Keeps a Bullet dynamics world in step with Rigidbody and Collider components and turns its
 * contacts into callbacks. Enabling or changing a component only queues or flags it; Sync later
 * places the queued ones, rebuilds dirty bodies and copies moved transforms into Bullet. Step runs
 * Sync, advances the simulation, writes poses back, gathers touching pairs and delivers enter,
 * stay and exit by comparing them with the previous step's pairs. Each component's place is
 * tracked in its sim_ state: reg tells which stage it is at, and slot is its index in the pending
 * or placed list that holds it.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerOverlap.h"

namespace Engine::detail {

namespace {

// The single instance. Get creates it on demand, while Instance may return null, so code that must
// not bring a world to life asks Instance.
std::unique_ptr<PhysicsWorld> g_world;
const PhysicMaterial kDefaultMaterial{};

// The user pointer is set to the handle inside the component's own sim_ state, so it stays valid
// as long as that state does. Null means the object was never given a handle, and callers check
// for it.
const PhysicsHandle* HandleOf(const btCollisionObject* o) {
    return static_cast<const PhysicsHandle*>(o->getUserPointer());
}

const PhysicMaterial& MaterialOf(const btCollisionObject* o) {
    const PhysicsHandle* h = HandleOf(o);
    return h && h->material ? *h->material : kDefaultMaterial;
}

// Bullet takes one friction value per contact, so the two dynamicFriction values are what gets
// combined. Both combine modes are passed on because the two materials may ask for different ones.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial& ma = MaterialOf(a);
    const PhysicMaterial& mb = MaterialOf(b);
    return PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial& ma = MaterialOf(a);
    const PhysicMaterial& mb = MaterialOf(b);
    return PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
}

/// Which pairs the broadphase keeps: never two parts of one body, never two things that are both
/// static (a trigger needs a body on one side, a solid contact a dynamic body), and the layer matrix.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& w) : world_(w) {}
    // Bullet calls this when two boxes start to overlap, and the verdict holds as long as the pair
    // is cached. A change to a layer, a kind or the dynamic flag therefore takes effect only once
    // the object has left and re-entered the world. A kinematic body has dynamic false: against a
    // static collider it makes no solid pair, but against a trigger it passes, because it still
    // has a rigidbody.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsHandle* h0 = HandleOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysicsHandle* h1 = HandleOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!h0 || !h1) return false;
        if (h0->rigidbody && h0->rigidbody == h1->rigidbody) return false;
        const bool trigger = h0->kind == ObjectKind::Trigger || h1->kind == ObjectKind::Trigger;
        if (trigger) {
            if (!h0->rigidbody && !h1->rigidbody) return false;
        } else if (!h0->dynamic && !h1->dynamic) {
            return false;
        }
        return world_.LayersCollide(h0->layer, h1->layer);
    }

private:
    const PhysicsWorld& world_;
};

// Compares each axis with an absolute tolerance of 1e-6, so rounding in lossyScale does not set
// off a shape rebuild.
bool SameScale(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-6f))); }

}  // namespace

// ---- instance ------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) g_world = std::make_unique<PhysicsWorld>();
    return *g_world;
}

PhysicsWorld* PhysicsWorld::Instance() { return g_world.get(); }

// reset clears the pointer before it runs the destructor, so Instance already returns null while
// the world is being torn down.
void PhysicsWorld::DestroyInstance() { g_world.reset(); }

// The dynamics world holds plain pointers to the configuration, dispatcher, broadphase and solver,
// so these are made first and must outlive it.
PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // The callback is a static function with no user data, which is why NearCallback finds its
    // world through Instance.
    dispatcher_->setNearCallback(&PhysicsWorld::NearCallback);
    // Static objects are re-boxed by hand when they move; only active bodies need it every step.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, 0, 0));  // each body carries its own gravity (see SetGravity)
    // These two hooks are Bullet globals, shared by every Bullet world in the process, not
    // settings of this one.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    // One row per layer with one bit per other layer; all bits set means that every layer collides
    // with every other until IgnoreLayerCollision clears a bit.
    matrix_.fill(~0u);
    gravity_ = PhysicsSettings::gravity();
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive the world in tests; leave each one detached and able to join a new world.
    for (Collider* c : pendingColliders_) c->sim_->reg = ColliderState::Reg::Off;
    for (Rigidbody* rb : pendingBodies_) rb->sim_->reg = BodyState::Reg::Off;
    // standalone_ also holds the triggers that ride on a body, so their state is reset here and
    // the loop over the bodies only has its solids left to reset.
    for (Collider* c : standalone_) {
        world_->removeCollisionObject(c->sim_->object.get());
        *c->sim_ = ColliderState{};
    }
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (s.body) {
            // Bullet owns the velocity while a body exists. Copying it back lets RebuildBody hand
            // the same motion to a new btRigidBody if the component joins another world.
            rb->velocity_ = ToGlm(s.body->getLinearVelocity());
            rb->angularVelocity_ = ToGlm(s.body->getAngularVelocity());
            if (s.inWorld) world_->removeRigidBody(s.body.get());
        }
        for (Collider* c : s.solids) *c->sim_ = ColliderState{};
        *rb->sim_ = BodyState{};
    }
    pool_.reset();
    // The world goes explicitly, ahead of the other members, because its destructor still uses the
    // broadphase and the dispatcher to clear out what is left.
    world_.reset();
}

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::Enable(Collider& c) {
    // Only queues the collider; RegisterPending decides at the next sync whether it belongs to a
    // body. A second call while it is queued or placed does nothing, so a collider is never in the
    // list twice.
    auto& s = *c.sim_;
    if (s.reg != ColliderState::Reg::Off) return;
    s.reg = ColliderState::Reg::Pending;
    s.slot = static_cast<int>(pendingColliders_.size());
    pendingColliders_.push_back(&c);
    dirtySinceSync_ = true;
}

void PhysicsWorld::Disable(Collider& c) {
    auto& s = *c.sim_;
    switch (s.reg) {
        case ColliderState::Reg::Off:
            return;
        case ColliderState::Reg::Pending: {
            Collider* last = pendingColliders_.back();
            // Removal in constant time: the last entry takes over the freed slot and its own slot
            // is corrected. With [A, B, C] and A leaving, C moves to index 0 and the list becomes
            // [C, B]. If the collider is itself the last one, the writes change nothing and
            // pop_back removes it. The other lists here shrink the same way.
            pendingColliders_[static_cast<size_t>(s.slot)] = last;
            last->sim_->slot = s.slot;
            pendingColliders_.pop_back();
            s.slot = -1;
            break;
        }
        default:
            DropCollider(c);
            // Tells a delivery in progress that pair records may now name colliders that are gone,
            // so that it starts checking them.
            ++removals_;
            break;
    }
    s.reg = ColliderState::Reg::Off;
    dirtySinceSync_ = true;
}

// A solid part has no Bullet object of its own, so its whole body must be rebuilt. Anything else,
// attached triggers included, is flagged and rebuilt on its own by SyncTransforms.
void PhysicsWorld::ShapeChanged(Collider& c) {
    auto& s = *c.sim_;
    if (s.reg == ColliderState::Reg::Attached && !c.isTrigger()) s.attached->sim_->dirty = true;
    else s.shapeDirty = true;
    dirtySinceSync_ = true;
}

void PhysicsWorld::Enable(Rigidbody& rb) {
    auto& s = *rb.sim_;
    if (s.reg != BodyState::Reg::Off) return;
    s.reg = BodyState::Reg::Pending;
    s.slot = static_cast<int>(pendingBodies_.size());
    pendingBodies_.push_back(&rb);
    dirtySinceSync_ = true;
}

void PhysicsWorld::Disable(Rigidbody& rb) {
    auto& s = *rb.sim_;
    if (s.reg == BodyState::Reg::Off) return;
    if (s.reg == BodyState::Reg::Pending) {
        Rigidbody* last = pendingBodies_.back();
        pendingBodies_[static_cast<size_t>(s.slot)] = last;
        last->sim_->slot = s.slot;
        pendingBodies_.pop_back();
    } else {
        RemoveBodyFromWorld(rb);
        if (s.body) {
            // Saved before the btRigidBody is destroyed below; when the body is enabled again,
            // RebuildBody starts the new one with these velocities.
            rb.velocity_ = ToGlm(s.body->getLinearVelocity());
            rb.angularVelocity_ = ToGlm(s.body->getAngularVelocity());
        }
        // Its colliders look for a new home at the next sync (a body above, or static).
        std::vector<Collider*> orphans = s.solids;
        // Works on a copy because DropCollider erases from both s.solids and s.triggers while this
        // loop runs.
        orphans.insert(orphans.end(), s.triggers.begin(), s.triggers.end());
        for (Collider* c : orphans) {
            DropCollider(*c);
            ++removals_;
            // DropCollider leaves reg as it was, and Enable ignores a collider whose reg is not
            // Off, so it has to be cleared by hand first. Enable only queues: the search for a new
            // body runs at the next sync, when this one is no longer Live and is passed over.
            c->sim_->reg = ColliderState::Reg::Off;
            Enable(*c);
        }
        Rigidbody* last = bodies_.back();
        bodies_[static_cast<size_t>(s.slot)] = last;
        last->sim_->slot = s.slot;
        bodies_.pop_back();
        s.body.reset();
        s.compound.reset();
        s.empty.reset();
        s.children.clear();
    }
    s.reg = BodyState::Reg::Off;
    s.slot = -1;
    // Whatever is enabled again starts without a body, so it must be built from scratch.
    s.dirty = true;
    s.hasMovePosition = s.hasMoveRotation = false;
    dirtySinceSync_ = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    rb.sim_->dirty = true;
    dirtySinceSync_ = true;
}

// Starts at the collider's own object and climbs, so the nearest body wins when bodies are nested.
// Bodies that are off or still pending are skipped, which is why RegisterPending makes the new
// bodies Live before it asks.
Rigidbody* PhysicsWorld::FindBody(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->sim_->reg == BodyState::Reg::Live) return rb;
    }
    return nullptr;
}

void PhysicsWorld::RegisterPending() {
    if (!pendingBodies_.empty()) {
        std::vector<Rigidbody*> fresh;
        fresh.swap(pendingBodies_);
        // All new bodies become Live before any collider is moved. If a parent and its child body
        // join together, a collider under the child must find the child, whichever of the two was
        // queued first.
        for (Rigidbody* rb : fresh) {
            auto& s = *rb->sim_;
            s.reg = BodyState::Reg::Live;
            s.slot = static_cast<int>(bodies_.size());
            s.dirty = true;
            bodies_.push_back(rb);
        }
        // Colliders that joined before their body (static, or parts of a body further up) move in.
        for (Rigidbody* rb : fresh) {
            for (Collider* c : rb->gameObject().GetComponentsInChildren<Collider>()) {
                auto& cs = *c->sim_;
                const bool placed = cs.reg == ColliderState::Reg::Standalone || cs.reg == ColliderState::Reg::Attached;
                // Moves only colliders whose nearest Live body is now this one; those below a
                // deeper body stay where they are. Enable puts them in pendingColliders_, which is
                // emptied further down, so the move is complete within this same call.
                if (placed && cs.attached != rb && FindBody(*c) == rb) {
                    DropCollider(*c);
                    ++removals_;
                    cs.reg = ColliderState::Reg::Off;
                    Enable(*c);
                }
            }
        }
    }
    if (pendingColliders_.empty()) return;
    std::vector<Collider*> batch;
    batch.swap(pendingColliders_);
    for (Collider* c : batch) {
        // Until now slot was an index into the pending list. A solid part keeps -1 from here on,
        // which tells RemoveStandaloneObject that it has no entry in standalone_.
        c->sim_->slot = -1;
        // A new number for each entry into the simulation. Pair records store it, so a collider
        // that left and came back between two steps is not mistaken for the same contact going on.
        c->sim_->serial = ++serialCounter_;
        if (Rigidbody* rb = FindBody(*c)) Attach(*c, *rb);
        else MakeStandalone(*c);
    }
}

// A trigger gets its own Bullet object even when it belongs to a body, and is kept in standalone_
// as well as in the body's triggers. A solid only marks the body dirty; its shape is made when
// RebuildBody runs later in the same sync.
void PhysicsWorld::Attach(Collider& c, Rigidbody& rb) {
    auto& s = *c.sim_;
    s.reg = ColliderState::Reg::Attached;
    s.attached = &rb;
    if (c.isTrigger()) {
        rb.sim_->triggers.push_back(&c);
        s.slot = static_cast<int>(standalone_.size());
        standalone_.push_back(&c);
        RebuildStandalone(c);
    } else {
        rb.sim_->solids.push_back(&c);
        rb.sim_->dirty = true;
    }
}

void PhysicsWorld::MakeStandalone(Collider& c) {
    auto& s = *c.sim_;
    s.reg = ColliderState::Reg::Standalone;
    s.attached = nullptr;
    s.slot = static_cast<int>(standalone_.size());
    standalone_.push_back(&c);
    RebuildStandalone(c);
}

void PhysicsWorld::RemoveStandaloneObject(Collider& c) {
    auto& s = *c.sim_;
    // The object leaves the Bullet world before it and its shape are freed, since the world keeps
    // only plain pointers to them.
    if (s.object) world_->removeCollisionObject(s.object.get());
    s.object.reset();
    s.shape.reset();
    if (s.slot >= 0) {
        Collider* last = standalone_.back();
        standalone_[static_cast<size_t>(s.slot)] = last;
        last->sim_->slot = s.slot;
        standalone_.pop_back();
        s.slot = -1;
    }
}

// Undoes Attach or MakeStandalone but leaves reg to the caller, which sets it to Off. Dropping a
// solid part takes the whole body out of the simulation until RebuildBody puts it back at the next
// sync.
void PhysicsWorld::DropCollider(Collider& c) {
    auto& s = *c.sim_;
    if (s.reg == ColliderState::Reg::Attached && s.attached) {
        auto& bs = *s.attached->sim_;
        // Having an object of its own marks a collider that was placed as a trigger, even if
        // isTrigger has since turned false.
        if (c.isTrigger() || s.object) {
            std::erase(bs.triggers, &c);
        } else {
            // The body's shape still points at this collider's part: take it out until rebuilt.
            RemoveBodyFromWorld(*s.attached);
            std::erase(bs.solids, &c);
            std::erase(bs.children, &c);
            bs.dirty = true;
        }
    }
    RemoveStandaloneObject(c);
    s.attached = nullptr;
    s.shapeDirty = true;
}

// ---- building ------------------------------------------------------------------------------

btTransform PhysicsWorld::BodyFrame(const Rigidbody& rb) const {
    const Transform& t = rb.transform();
    const glm::quat r = t.rotation();
    return ToBt(t.position() + r * rb.sim_->com, r);
}

// The shape is built around its own middle, so the collider's centre goes into the object's
// position. The centre is scaled first and then rotated: a centre of (0,1,0) with scale 2 and no
// rotation lies 2 units above the pivot.
btTransform PhysicsWorld::StandaloneFrame(const Collider& c) const {
    const Transform& t = c.transform();
    const glm::quat r = t.rotation();
    return ToBt(t.position() + r * (c.center() * t.lossyScale()), r);
}

// Used for the first build and for each later one. The btCollisionObject is kept across rebuilds,
// and only its shape is replaced while it is out of the world.
void PhysicsWorld::RebuildStandalone(Collider& c) {
    auto& s = *c.sim_;
    if (s.object) world_->removeCollisionObject(s.object.get());
    s.shape.reset();
    const glm::vec3 scale = c.transform().lossyScale();
    s.shape = c.BuildShape(scale);
    // Bullet needs some shape on every object; an empty one lets a collider that yields none stay
    // registered without touching anything.
    if (!s.shape) s.shape = std::make_unique<btEmptyShape>();
    s.builtScale = scale;
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    // The handle has to be complete before the object enters the world, because PairFilter reads
    // it as soon as pairs are formed and rejects an object without one.
    s.handle = PhysicsHandle{c.isTrigger() ? ObjectKind::Trigger : ObjectKind::Static, &c, s.attached,
                             c.gameObject().layer(), false, &c.material()};
    o.setUserPointer(&s.handle);
    int flags = c.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= s.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    const btTransform frame = StandaloneFrame(c);
    o.setWorldTransform(frame);
    o.setInterpolationWorldTransform(frame);
    // The group and mask values decide nothing here: once an overlap filter callback is installed,
    // Bullet asks that instead.
    world_->addCollisionObject(&o, 1, -1);
    // Static pieces sleep so resting bodies cost nothing; a trigger riding a body stays awake.
    o.forceActivationState(s.attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Remembering the version that was built lets SyncTransforms skip this collider until its
    // transform changes again.
    s.syncedVersion = c.transform().version();
    s.shapeDirty = false;
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& rb) {
    auto& s = *rb.sim_;
    if (!s.inWorld) return;
    world_->removeRigidBody(s.body.get());
    s.inWorld = false;
}

void PhysicsWorld::AddBodyToWorld(Rigidbody& rb) {
    auto& s = *rb.sim_;
    if (s.inWorld || !s.body) return;
    world_->addRigidBody(s.body.get(), 1, -1);
    if (!s.handle.dynamic) s.body->forceActivationState(DISABLE_DEACTIVATION);
    s.inWorld = true;
}

// Builds the collision shape, centre of mass and mass properties anew from the attached solids.
// The btRigidBody itself is reused if there is one, so a dynamic body keeps its velocity through a
// rebuild. It leaves the world first, because the shapes it points at are freed, and it re-enters
// as the last step once everything is consistent again.
void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    auto& s = *rb.sim_;
    // Has to be read before the handle is overwritten near the end; it tells a body just released
    // from kinematic apart from one that was dynamic all along.
    const bool wasKinematic = s.body && !s.handle.dynamic;
    bool fresh = false;
    RemoveBodyFromWorld(rb);
    // Parts first come out of the body (the shapes are about to go).
    s.compound.reset();
    s.empty.reset();
    s.children.clear();
    for (Collider* c : s.solids) c->sim_->shape.reset();

    const Transform& t = rb.transform();
    const glm::quat rot = t.rotation();
    const glm::quat inv = glm::inverse(rot);
    const glm::vec3 pos = t.position();
    struct Part {
        Collider* c;
        glm::vec3 p;
        glm::quat q;
        float volume;
    };
    std::vector<Part> parts;
    parts.reserve(s.solids.size());
    for (Collider* c : s.solids) {
        // The collider stays in s.solids, so it is tried again at each rebuild and joins the shape
        // once the body is kinematic.
        if (c->IsConcave() && !rb.isKinematic()) {
            Log::Error("{0} on '{1}' can only be static or kinematic; it is left out of the body", c->TypeName(),
                       c->gameObject().Path());
            continue;
        }
        const Transform& ct = c->transform();
        const glm::vec3 scale = ct.lossyScale();
        auto shape = c->BuildShape(scale);
        if (!shape) continue;
        auto& cs = *c->sim_;
        cs.shape = std::move(shape);
        cs.builtScale = scale;
        cs.syncedVersion = ct.version();
        cs.shapeDirty = false;
        // Positions are taken in world space, with the scale already applied, and then turned into
        // the body's rotated frame. Scale is therefore baked into both shapes and offsets, which
        // is why a changed scale calls for a rebuild and not just a new transform.
        const glm::vec3 world = ct.position() + ct.rotation() * (c->center() * scale);
        parts.push_back({c, inv * (world - pos), glm::normalize(inv * ct.rotation()), c->Volume(scale)});
    }

    glm::vec3 com(0.0f);
    float totalVolume = 0;
    for (const Part& p : parts) {
        com += p.p * p.volume;
        totalVolume += p.volume;
    }
    // The centre of mass is the average of the part positions weighted by volume. Parts at x=0
    // with volume 1 and x=4 with volume 3 give (0+12)/4 = 3. If no part has volume the plain
    // average is used, here 2, which also avoids dividing by zero.
    if (totalVolume > 0) {
        com /= totalVolume;
    } else if (!parts.empty()) {
        com = glm::vec3(0.0f);
        for (const Part& p : parts) com += p.p;
        com /= static_cast<float>(parts.size());
    }

    btCollisionShape* shape = nullptr;
    // A lone part that is not rotated against the body can be used as the body's shape directly,
    // without a compound around it. The absolute value of the dot product is compared with 1
    // because q and -q are the same rotation. A lone part that is rotated still needs a compound
    // to hold that rotation.
    const bool single = parts.size() == 1 && std::abs(std::abs(glm::dot(parts[0].q, glm::quat(1, 0, 0, 0))) - 1.0f) < 1e-6f;
    if (parts.empty()) {
        s.empty = std::make_unique<btEmptyShape>();
        shape = s.empty.get();
        com = glm::vec3(0.0f);
    } else if (single) {
        shape = parts[0].c->sim_->shape.get();
        com = parts[0].p;
        s.children.push_back(parts[0].c);
    } else {
        s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        // Child i of the compound and s.children[i] are always added together. PartCollider and
        // SyncTransforms depend on the two sharing one index to get from a Bullet part to its
        // collider.
        for (const Part& p : parts) {
            s.compound->addChildShape(ToBt(p.p - com, p.q), p.c->sim_->shape.get());
            s.children.push_back(p.c);
        }
        shape = s.compound.get();
    }
    // Must be stored before BodyFrame is called below, since that reads it.
    s.com = com;

    const bool kinematic = rb.isKinematic();
    btVector3 inertia(0, 0, 0);
    // Mass 0 is how Bullet marks a body that forces cannot move, which a kinematic one must be.
    const float mass = kinematic ? 0.0f : rb.mass();
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    const btTransform frame = BodyFrame(rb);
    if (!s.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = frame;
        info.m_linearDamping = 0;   // drag is applied by the world, per step
        info.m_angularDamping = 0;
        info.m_linearSleepingThreshold = 0.1f;
        info.m_angularSleepingThreshold = 0.1f;
        s.body = std::make_unique<btRigidBody>(info);
        fresh = true;
    } else {
        s.body->setCollisionShape(shape);
        s.body->setMassProps(mass, inertia);
        // Both transforms are set so that Bullet sees no difference between them and derives no
        // velocity from the jump.
        s.body->setWorldTransform(frame);
        s.body->setInterpolationWorldTransform(frame);
    }
    btRigidBody& body = *s.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Without this flag addRigidBody would replace the body's gravity with the world's, which is
    // zero here.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity() && !kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    body.updateInertiaTensor();
    if (kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else if (wasKinematic) {
        // Let go: at rest, plus whatever motion was given since the switch.
        body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
        body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
        // A kinematic body was given DISABLE_DEACTIVATION, and Bullet's ordinary
        // setActivationState does not leave that state. Forcing it lets the body fall asleep again
        // later.
        body.forceActivationState(ACTIVE_TAG);
    }
    const auto c = rb.constraints();
    body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    // Comes after the factors are set, so motion along frozen axes is dropped: with
    // FreezePositionY a velocity of (3,5,0) starts as (3,0,0).
    if (fresh && !kinematic) {
        // Motion given before the body existed (or kept while it was switched off).
        body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
        body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
    }
    // One material serves the whole body, that of its first part, because Bullet asks for friction
    // and bounce per object.
    s.handle = PhysicsHandle{ObjectKind::Body, nullptr, &rb, rb.gameObject().layer(), !kinematic,
                             s.children.empty() ? &kDefaultMaterial : &s.children[0]->material()};
    body.setUserPointer(&s.handle);
    s.syncedVersion = t.version();
    s.builtScale = t.lossyScale();
    s.dirty = false;
    AddBodyToWorld(rb);
    if (!kinematic) body.activate(true);
}

// Taking an object out discards its cached pairs, and adding it again runs PairFilter on
// everything it overlaps. This is how a new layer or matrix takes effect. Rigid bodies need their
// own pair of calls, since the dynamics world also keeps them in lists of its own.
void PhysicsWorld::Readd(btCollisionObject& o) {
    if (btRigidBody* body = btRigidBody::upcast(&o)) {
        world_->removeRigidBody(body);
        world_->addRigidBody(body, 1, -1);
    } else {
        world_->removeCollisionObject(&o);
        world_->addCollisionObject(&o, 1, -1);
    }
}

// ---- sync ----------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
    RegisterPending();
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->sim_->dirty) RebuildBody(*bodies_[i]);
    SyncTransforms();
    syncedFrame_ = Time::frameCount();
    dirtySinceSync_ = false;
}

// Skips the full sync if one already ran this frame and nothing has been flagged since. The boxes
// are checked separately, because a step leaves them behind the poses it produced.
void PhysicsWorld::SyncForQuery() {
    if (dirtySinceSync_ || syncedFrame_ != Time::frameCount()) Sync();
    if (aabbsStale_) RefreshStaleAabbs(true);
}

// A body outside the world has no broadphase box to correct; it gets a new one when it is added.
void PhysicsWorld::MarkAabbStale(BodyState& s) {
    if (!s.inWorld) return;
    s.aabbStale = true;
    aabbsStale_ = true;
}

void PhysicsWorld::RefreshStaleAabbs(bool activeToo) {
    // The step itself re-boxes every active body first thing, so before a step only the sleeping
    // ones need it; queries need them all.
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (!s.aabbStale) continue;
        // Cleared even if an active body is skipped, because the step that follows re-boxes it
        // anyway.
        s.aabbStale = false;
        if (s.inWorld && (activeToo || !s.body->isActive())) world_->updateSingleAabb(s.body.get());
    }
    aabbsStale_ = false;
}

void PhysicsWorld::SyncTransforms() {
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (!s.body) continue;
        btRigidBody& body = *s.body;
        Transform& t = rb->transform();
        // syncedVersion is the transform version Bullet last agreed with. Each place here that
        // writes the Transform itself stores the new version right after, so a difference means
        // that somebody else moved the object.
        if (t.version() != s.syncedVersion) {
            // Moved by code: a teleport (kinematic bodies get no velocity from it).
            for (Collider* c : s.children)
                if (!SameScale(c->transform().lossyScale(), c->sim_->builtScale)) s.dirty = true;
            if (s.dirty) {
                RebuildBody(*rb);
            } else {
                const btTransform f = BodyFrame(*rb);
                body.setWorldTransform(f);
                body.setInterpolationWorldTransform(f);
                if (s.handle.dynamic) body.activate();
                if (s.compound) {
                    const glm::quat inv = glm::inverse(t.rotation());
                    for (size_t i = 0; i < s.children.size(); ++i) {
                        Collider* c = s.children[i];
                        // A collider on the body's own object moves with it exactly, so its place
                        // within the compound has not changed. Those on child objects may have
                        // moved on their own as well, so they are worked out again.
                        if (&c->gameObject() == &rb->gameObject()) continue;
                        const Transform& ct = c->transform();
                        const glm::vec3 wp = ct.position() + ct.rotation() * (c->center() * ct.lossyScale());
                        // The final false puts off the compound's bounds, which are recalculated
                        // once after the loop and not for each child.
                        s.compound->updateChildTransform(static_cast<int>(i),
                                                         ToBt(inv * (wp - t.position()) - s.com, inv * ct.rotation()), false);
                        c->sim_->syncedVersion = ct.version();
                    }
                    s.compound->recalculateLocalAabb();
                }
                MarkAabbStale(s);
                s.syncedVersion = t.version();
            }
        } else if (s.compound) {
            bool moved = false;
            const glm::quat inv = glm::inverse(t.rotation());
            for (size_t i = 0; i < s.children.size(); ++i) {
                Collider* c = s.children[i];
                const Transform& ct = c->transform();
                if (ct.version() == c->sim_->syncedVersion) continue;
                const glm::vec3 wp = ct.position() + ct.rotation() * (c->center() * ct.lossyScale());
                s.compound->updateChildTransform(static_cast<int>(i),
                                                 ToBt(inv * (wp - t.position()) - s.com, inv * ct.rotation()), false);
                c->sim_->syncedVersion = ct.version();
                moved = true;
            }
            if (moved) {
                s.compound->recalculateLocalAabb();
                MarkAabbStale(s);
            }
        }
        if (s.hasMovePosition || s.hasMoveRotation) {
            const btTransform& cur = body.getWorldTransform();
            const glm::quat curRot = ToGlm(cur.getRotation());
            const glm::quat r = s.hasMoveRotation ? glm::normalize(s.moveRotation) : curRot;
            // Whatever was not requested keeps its current value, with the pivot recovered from
            // the body's origin. A pure rotation therefore turns the object about its pivot, not
            // its centre of mass: with com (0,2,0), the pivot at the origin and a quarter turn
            // about z, the body's origin goes from (0,2,0) to (-2,0,0) and the pivot stays put.
            const glm::vec3 p = s.hasMovePosition ? s.movePosition : ToGlm(cur.getOrigin()) - curRot * s.com;
            const btTransform f = ToBt(p + r * s.com, r);
            body.setWorldTransform(f);
            // A dynamic body is simply placed and its Transform follows at once. For a kinematic
            // one the interpolation transform is left at the old pose on purpose, because Bullet
            // derives the velocity from the gap: 0.1 units in a step of 0.02 s gives 5 units per
            // second, which pushes the bodies it meets.
            if (s.handle.dynamic) {
                body.setInterpolationWorldTransform(f);
                body.activate();
                t.SetPositionAndRotation(p, r);
                s.syncedVersion = t.version();
            } else {
                s.movedThisStep = true;  // the step turns the motion into velocity; WriteBack moves the object
            }
            s.hasMovePosition = s.hasMoveRotation = false;
            MarkAabbStale(s);
        }
        // PairFilter judges by the layer stored in the handle, so the copy is updated first and
        // the object then re-enters to have its pairs judged again.
        if (s.handle.layer != rb->gameObject().layer()) {
            s.handle.layer = rb->gameObject().layer();
            if (s.inWorld) Readd(body);
        }
    }
    for (size_t i = 0; i < standalone_.size(); ++i) {
        Collider& c = *standalone_[i];
        auto& s = *c.sim_;
        const Transform& t = c.transform();
        // A new scale changes the shape and needs a rebuild; a plain move only needs a new frame.
        // RebuildStandalone refreshes frame, layer and version together, so the remaining checks
        // can be skipped.
        if (s.shapeDirty || (t.version() != s.syncedVersion && !SameScale(t.lossyScale(), s.builtScale))) {
            RebuildStandalone(c);
            continue;
        }
        if (t.version() != s.syncedVersion) {
            const btTransform f = StandaloneFrame(c);
            s.object->setWorldTransform(f);
            s.object->setInterpolationWorldTransform(f);
            // Needed because setForceUpdateAllAabbs(false) leaves objects that are not active in
            // their old boxes.
            world_->updateSingleAabb(s.object.get());
            s.syncedVersion = t.version();
        }
        if (s.handle.layer != c.gameObject().layer()) {
            s.handle.layer = c.gameObject().layer();
            Readd(*s.object);
        }
    }
}

// ---- stepping ------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    // Kept as well as applied, since bodies built later take their gravity from here.
    gravity_ = g;
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (s.body && s.handle.dynamic && rb->useGravity()) s.body->setGravity(ToBt(g));
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {0} and {1})", a, b);
        return;
    }
    // The matrix is kept symmetric: ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5, so
    // the answer does not depend on the order in which a pair is asked about.
    auto set = [&](int x, int y) {
        if (ignore) matrix_[x] &= ~(1u << y);
        else matrix_[x] |= (1u << y);
    };
    set(a, b);
    set(b, a);
    // Existing pairs were judged under the old matrix; re-enter the objects concerned.
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (s.inWorld && (s.handle.layer == a || s.handle.layer == b)) Readd(*s.body);
    }
    for (Collider* c : standalone_) {
        auto& s = *c->sim_;
        if (s.handle.layer == a || s.handle.layer == b) Readd(*s.object);
    }
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    Sync();
    if (aabbsStale_) RefreshStaleAabbs(false);
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        // Taken before drag and before the solver, which changes velocities as it resolves
        // contacts. AddRecord uses it to report how fast two bodies approached each other.
        s.preStepVelocity = ToGlm(body.getLinearVelocity());
        if (!s.handle.dynamic || !body.isActive()) continue;
        // Drag 2 with a step of 0.02 keeps 0.96 of the velocity. The lower limit of 0 matters for
        // strong drag: 60 would give -0.2 and send the body backwards.
        if (rb->drag() > 0) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag() * dt));
        if (rb->angularDrag() > 0)
            body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - rb->angularDrag() * dt));
    }
    triggerTouches_.clear();
    // With 0 as the maximum number of substeps Bullet advances exactly once by dt, without
    // accumulating or interpolating time.
    world_->stepSimulation(dt, 0, dt);
    // Poses are written back before delivery so that callbacks see the objects where the step left
    // them.
    WriteBack();
    GatherContacts();
    Deliver();
    syncedFrame_ = Time::frameCount();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        auto& s = *rb->sim_;
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        if (s.handle.dynamic) {
            if (!body.isActive()) continue;
            const btVector3 w = body.getAngularVelocity();
            const float spin = w.length();
            // Scales the whole vector so that the axis is kept: a spin of 14 with a limit of 7 is
            // multiplied by 0.5.
            if (spin > rb->maxAngularVelocity() && spin > 0) body.setAngularVelocity(w * (rb->maxAngularVelocity() / spin));
        } else if (!s.movedThisStep) {
            continue;
        }
        s.movedThisStep = false;
        const btTransform& f = body.getWorldTransform();
        const glm::quat r = ToGlm(f.getRotation());
        Transform& t = rb->transform();
        t.SetPositionAndRotation(ToGlm(f.getOrigin()) - r * s.com, r);
        // Without this the next sync would take the step's own result for a teleport made by code.
        s.syncedVersion = t.version();
        // The broadphase boxes date from before the bodies were moved, so a query right after the
        // step would look in the old places.
        MarkAabbStale(s);
    }
}

// ---- contacts ------------------------------------------------------------------------------

Collider* PhysicsWorld::PartCollider(const PhysicsHandle& h, int part) {
    if (h.collider) return h.collider;
    if (!h.rigidbody) return nullptr;
    const auto& s = *h.rigidbody->sim_;
    if (!s.compound) return s.children.empty() ? nullptr : s.children[0];
    return part >= 0 && part < static_cast<int>(s.children.size()) ? s.children[static_cast<size_t>(part)] : nullptr;
}

void PhysicsWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Solid pairs go through Bullet's normal contact code. If either side is a trigger, no
    // manifold is made; the touch is only noted and becomes a record in GatherContacts.
    if (o0->hasContactResponse() && o1->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A trigger pair: only whether (and which parts) touch. Asked every step, sleeping or not, so
    // that a body resting inside a trigger stays inside it.
    PhysicsWorld* world = Instance();
    if (!world) return;
    ForEachTouchingPart(o0->getCollisionShape(), o0->getWorldTransform(), o1->getCollisionShape(), o1->getWorldTransform(),
                        [&](int partA, int partB) { world->triggerTouches_.push_back({o0, o1, partA, partB}); });
}

// Stores the pair with the smaller collider id first, whichever order Bullet reported. The same
// two colliders therefore give the same key every step, which sorting and the comparison in
// Deliver rely on. The relative velocity is turned to match, as seen from ca.
void PhysicsWorld::AddRecord(const PhysicsHandle& h0, const PhysicsHandle& h1, Collider* c0, Collider* c1, bool trigger) {
    PairRecord r;
    const bool aIsBody0 = c0->id() < c1->id();
    r.ca = aIsBody0 ? c0 : c1;
    r.cb = aIsBody0 ? c1 : c0;
    r.a = r.ca->id();
    r.b = r.cb->id();
    r.serialA = r.ca->sim_->serial;
    r.serialB = r.cb->sim_->serial;
    r.trigger = trigger;
    r.firstContact = static_cast<uint32_t>(contacts_.size());
    // Triggers and static objects contribute zero, even a trigger that rides on a moving body.
    const glm::vec3 v0 = h0.rigidbody && h0.kind == ObjectKind::Body ? h0.rigidbody->sim_->preStepVelocity : glm::vec3(0);
    const glm::vec3 v1 = h1.rigidbody && h1.kind == ObjectKind::Body ? h1.rigidbody->sim_->preStepVelocity : glm::vec3(0);
    r.relativeVelocity = aIsBody0 ? v0 - v1 : v1 - v0;
    pairs_.push_back(r);
}

void PhysicsWorld::GatherContacts() {
    pairs_.clear();
    contacts_.clear();
    for (const TriggerTouch& t : triggerTouches_) {
        const PhysicsHandle* h0 = HandleOf(t.a);
        const PhysicsHandle* h1 = HandleOf(t.b);
        if (!h0 || !h1) continue;
        Collider* c0 = PartCollider(*h0, t.partA);
        Collider* c1 = PartCollider(*h1, t.partB);
        if (!c0 || !c1) continue;
        AddRecord(*h0, *h1, c0, c1, true);
        // Stands for the touch itself; no ContactPoint is stored for it, and SendTo does not read
        // any for triggers.
        pairs_.back().contactCount = 1;
    }
    triggerTouches_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const PhysicsHandle* h0 = HandleOf(m->getBody0());
        const PhysicsHandle* h1 = HandleOf(m->getBody1());
        if (!h0 || !h1) continue;
        PairRecord* rec = nullptr;
        bool aIsBody0 = true;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = PartCollider(*h0, pt.m_index0);
            Collider* c1 = PartCollider(*h1, pt.m_index1);
            if (!c0 || !c1) continue;
            // One manifold can hold points from different parts of a compound, so a change of
            // colliders starts a new record. Because points are only added to the newest record,
            // its contacts lie side by side in contacts_ from firstContact on.
            if (!rec || (aIsBody0 ? rec->ca != c0 || rec->cb != c1 : rec->ca != c1 || rec->cb != c0)) {
                AddRecord(*h0, *h1, c0, c1, false);
                rec = &pairs_.back();
                aIsBody0 = rec->ca == c0;
            }
            // The normal on body 1 points at body 0; body 0 received the impulse along it.
            btVector3 impulse = pt.m_normalWorldOnB * pt.m_appliedImpulse +
                                pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            // Impulse and normal are stored as ca sees them. If Bullet's body 0 is cb, an impulse
            // of (0,5,0) on body 0 is stored as (0,-5,0).
            const float sign = aIsBody0 ? 1.0f : -1.0f;
            rec->impulse += sign * ToGlm(impulse);
            ContactPoint cp;
            cp.point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = sign * ToGlm(pt.m_normalWorldOnB);
            cp.thisCollider = rec->ca;
            cp.otherCollider = rec->cb;
            cp.separation = pt.getDistance();
            contacts_.push_back(cp);
            ++rec->contactCount;
        }
    }
    // Merging here and the walk in Deliver both need the pairs ordered by a and then b, with equal
    // pairs next to each other.
    std::sort(pairs_.begin(), pairs_.end());
    // A pair split over several manifolds keeps one record (impulses summed).
    size_t w = 0;
    for (size_t r = 0; r < pairs_.size(); ++r) {
        if (w > 0 && pairs_[w - 1].a == pairs_[r].a && pairs_[w - 1].b == pairs_[r].b) {
            pairs_[w - 1].impulse += pairs_[r].impulse;
            continue;
        }
        pairs_[w++] = pairs_[r];
    }
    pairs_.resize(w);
}

// The ids are looked up first because ca and cb are plain pointers that may belong to destroyed
// colliders; they are followed only once both are known to be alive. The serials then rule out a
// collider that left the simulation and came back.
bool PhysicsWorld::Valid(const PairRecord& p) const {
    const World& world = World::Get();
    if (!world.IsAlive(p.a) || !world.IsAlive(p.b)) return false;
    return p.ca->inSimulation() && p.cb->inSimulation() && p.ca->sim_->serial == p.serialA &&
           p.cb->sim_->serial == p.serialB;
}

void PhysicsWorld::Deliver() {
    // Enter and stay for the pairs touching now, then exit for those that parted.
    std::vector<PairRecord> current;
    // Delivery works on a local list, so nothing a callback does to the world can alter the pairs
    // being walked.
    current.swap(pairs_);
    // The lists live on between steps (their room too); a step never runs inside a callback.
    std::vector<std::pair<size_t, Phase>>& events = deliverEvents_;
    std::vector<size_t>& exits = deliverExits_;
    events.clear();
    exits.clear();
    size_t j = 0;
    // Walks both sorted lists side by side. With previous (1,2),(1,4) and current (1,3),(1,4),
    // pair (1,2) is passed over and becomes an exit, (1,3) is an Enter and (1,4) a Stay.
    for (size_t i = 0; i < current.size(); ++i) {
        const PairRecord& p = current[i];
        while (j < previous_.size() && (previous_[j].a < p.a || (previous_[j].a == p.a && previous_[j].b < p.b)))
            exits.push_back(j++);
        bool seen = false;
        if (j < previous_.size() && previous_[j].a == p.a && previous_[j].b == p.b) {
            // A pair that was re-registered or switched between trigger and solid counts as new.
            // If a serial changed, the old record's exit is queued but later fails Valid, so only
            // the Enter arrives.
            seen = previous_[j].serialA == p.serialA && previous_[j].serialB == p.serialB &&
                   previous_[j].trigger == p.trigger;
            if (!seen) exits.push_back(j);
            ++j;
        }
        events.emplace_back(i, seen ? Phase::Stay : Phase::Enter);
    }
    while (j < previous_.size()) exits.push_back(j++);

    const uint64_t removalsAtStart = removals_;
    // Current pairs come straight from this step, so they are checked only once a callback has
    // removed something. Exits come from the step before and are always checked.
    for (auto [i, phase] : events) DeliverPair(current[i], phase, removals_ != removalsAtStart);
    for (size_t k : exits) DeliverPair(previous_[k], Phase::Exit, true);
    previous_.swap(current);
    // The old list's room serves the next step's gathering.
    current.clear();
    pairs_.swap(current);
}

// Tells both sides. If a collider sits on a child of its body, the child's object and the body's
// object are both notified; if they are the same object, it is told once.
void PhysicsWorld::DeliverPair(const PairRecord& p, Phase phase, bool check) {
    if (check && !Valid(p)) return;
    GameObject& goA = p.ca->gameObject();
    Rigidbody* rbA = p.ca->sim_->attached;
    const uint64_t before = removals_;
    SendTo(goA, rbA && &rbA->gameObject() != &goA ? &rbA->gameObject() : nullptr, p, true, phase);
    // The handlers of the first side may have removed either collider, so the pair is checked
    // again before the second side is touched.
    if (removals_ != before && !Valid(p)) return;
    GameObject& goB = p.cb->gameObject();
    Rigidbody* rbB = p.cb->sim_->attached;
    SendTo(goB, rbB && &rbB->gameObject() != &goB ? &rbB->gameObject() : nullptr, p, false, phase);
}

void PhysicsWorld::SendTo(GameObject& target, GameObject* also, const PairRecord& p, bool viewA, Phase phase) {
    Collider* other = viewA ? p.cb : p.ca;
    // Picks the one bit that stands for this kind of notification and phase; a component with that
    // bit set is passed over.
    const uint8_t unhandled = p.trigger ? (phase == Phase::Enter  ? Component::kNoTriggerEnter
                                           : phase == Phase::Stay ? Component::kNoTriggerStay
                                                                  : Component::kNoTriggerExit)
                                        : (phase == Phase::Enter  ? Component::kNoCollisionEnter
                                           : phase == Phase::Stay ? Component::kNoCollisionStay
                                                                  : Component::kNoCollisionExit);
    // Nobody there has this notification (known once each has been handed it): nothing to gather.
    auto listens = [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (!(c->physicsNotificationsNotHandled() & unhandled)) return true;
        return false;
    };
    if (!listens(target) && !(also && listens(*also))) return;
    if (!p.trigger) {
        scratch_.collider = other;
        scratch_.rigidbody = other->sim_->attached;
        scratch_.gameObject = &other->gameObject();
        scratch_.contacts.clear();
        // Nothing touches any more, and contacts_ already belongs to the newer step, so
        // firstContact of an old record must not be used.
        if (phase == Phase::Exit) {
            scratch_.relativeVelocity = glm::vec3(0.0f);
            scratch_.impulse = glm::vec3(0.0f);
        } else {
            const float sign = viewA ? 1.0f : -1.0f;
            scratch_.relativeVelocity = sign * p.relativeVelocity;
            scratch_.impulse = sign * p.impulse;
            for (uint32_t k = 0; k < p.contactCount; ++k) {
                ContactPoint cp = contacts_[p.firstContact + k];
                // Records are stored as ca sees them; for cb the normal turns round and the two
                // colliders swap places, matching the sign applied above.
                if (!viewA) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
                scratch_.contacts.push_back(cp);
            }
        }
    }
    const uint64_t otherId = other->id();
    const uint64_t before = removals_;
    auto callAll = [&](GameObject& go) {
        const auto& list = go.components();
        // Goes by index and reads the size on each pass, so a handler that adds components does
        // not invalidate the loop.
        for (size_t k = 0; k < list.size(); ++k) {
            Component* c = list[k].get();
            if ((c->physicsNotificationsNotHandled() & unhandled) || c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
            // A handler may have switched the other side off (or destroyed it) meanwhile.
            if (removals_ != before && !World::Get().IsAlive(otherId)) return;
            // Caught per component, so one failing handler does not keep the others, or the
            // remaining pairs, from being notified.
            try {
                if (p.trigger) {
                    if (phase == Phase::Enter) c->OnTriggerEnter(*other);
                    else if (phase == Phase::Stay) c->OnTriggerStay(*other);
                    else c->OnTriggerExit(*other);
                } else {
                    if (phase == Phase::Enter) c->OnCollisionEnter(scratch_);
                    else if (phase == Phase::Stay) c->OnCollisionStay(scratch_);
                    else c->OnCollisionExit(scratch_);
                }
            } catch (const std::exception& e) {
                Log::Error("Physics callback of {0} on '{1}' failed: {2}", c->TypeName(), go.Path(), e.what());
            }
        }
    };
    callAll(target);
    if (also) callAll(*also);
}

}  // namespace Engine::detail

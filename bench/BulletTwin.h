#pragma once
// The honest baseline of the frame benchmarks: Bullet's own stepSimulation of copies of the game's bodies.
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace KerfuzzBench {

/// Bullet on its own: a dynamics world holding copies of every collision object of the game's world
/// (same shapes, frames, masses, gravity, damping, friction, flags and pair filter; kinematic bodies
/// stay kinematic; trigger pairs get no narrow phase, see the constructor), stepped with stepSimulation at the game's fixed step, one call a step as the game
/// makes it. Before each frame CopyState puts every copy where its original is, moving as it moves
/// (untimed), so Bullet steps the same situations the game stepped. The twin lives on between frames
/// (its pairs, contact caches and broadphase boxes age as the game's do); Matches tells when the
/// game's set of objects has changed and a new twin is needed.
class BulletTwin {
public:
    explicit BulletTwin(btDiscreteDynamicsWorld& game) {
        world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
        world_->setGravity(game.getGravity());
        world_->setForceUpdateAllAabbs(game.getForceUpdateAllAabbs());
        // The game's own pair filter decides which pairs exist; it reads the objects' user pointers,
        // which the copies share with their originals (friction and bounce combine through them too).
        if (btOverlapFilterCallback* filter = game.getPairCache()->getOverlapFilterCallback())
            broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(filter);
        world_->getSolverInfo() = game.getSolverInfo();
        // Trigger pairs are found and kept, but never narrow-phased: the game answers them with its
        // own overlap test, in its own time. (Left to Bullet, each would get a full contact manifold,
        // work the game never does, and the baseline would flatter the game.)
        dispatcher_.setNearCallback(&BulletTwin::ContactsOnly);
        const auto& objects = game.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* src = objects[i];
            sources_.push_back(src);
            const btBroadphaseProxy* proxy = src->getBroadphaseHandle();
            const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
            const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
            if (const btRigidBody* body = btRigidBody::upcast(src)) {
                const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
                btVector3 inertia(0, 0, 0);
                const btVector3 inv = body->getInvInertiaDiagLocal();
                for (int k = 0; k < 3; ++k) inertia[k] = inv[k] > 0 ? 1 / inv[k] : 0;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, src->getCollisionShape(), inertia);
                info.m_startWorldTransform = src->getWorldTransform();
                info.m_linearDamping = body->getLinearDamping();
                info.m_angularDamping = body->getAngularDamping();
                info.m_linearSleepingThreshold = body->getLinearSleepingThreshold();
                info.m_angularSleepingThreshold = body->getAngularSleepingThreshold();
                info.m_friction = src->getFriction();
                info.m_rollingFriction = src->getRollingFriction();
                info.m_spinningFriction = src->getSpinningFriction();
                info.m_restitution = src->getRestitution();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setCollisionFlags(src->getCollisionFlags());
                copy->setFlags(body->getFlags());
                copy->setLinearFactor(body->getLinearFactor());
                copy->setAngularFactor(body->getAngularFactor());
                copy->setCcdMotionThreshold(body->getCcdMotionThreshold());
                copy->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
                copy->setContactProcessingThreshold(body->getContactProcessingThreshold());
                copy->setUserPointer(src->getUserPointer());
                world_->addRigidBody(copy.get(), group, mask);
                copy->setGravity(body->getGravity());  // after adding: the world hands out its own otherwise
                copy->forceActivationState(src->getActivationState());
                bodies_.push_back({body, copy.get()});
                copies_.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(src->getCollisionShape());
                copy->setWorldTransform(src->getWorldTransform());
                copy->setInterpolationWorldTransform(src->getWorldTransform());
                copy->setFriction(src->getFriction());
                copy->setRestitution(src->getRestitution());
                copy->setCollisionFlags(src->getCollisionFlags());
                copy->setUserPointer(src->getUserPointer());
                world_->addCollisionObject(copy.get(), group, mask);
                copy->forceActivationState(src->getActivationState());
                others_.push_back({src, copy.get()});
                copies_.push_back(std::move(copy));
            }
        }
        CopyState();
    }
    ~BulletTwin() {
        for (auto& o : copies_) world_->removeCollisionObject(o.get());
    }
    BulletTwin(const BulletTwin&) = delete;
    BulletTwin& operator=(const BulletTwin&) = delete;

    /// Whether this twin still holds copies of exactly the game's objects.
    bool Matches(const btDiscreteDynamicsWorld& game) const {
        const auto& objects = game.getCollisionObjectArray();
        if (objects.size() != static_cast<int>(sources_.size())) return false;
        for (int i = 0; i < objects.size(); ++i)
            if (objects[i] != sources_[static_cast<size_t>(i)]) return false;
        return true;
    }
    /// Puts each copy where its original is now, moving as it moves: bodies with their velocities and
    /// activation, kinematic ones with the motion of their last move, static pieces re-boxed where
    /// they moved.
    void CopyState() {
        for (auto& [from, to] : bodies_) {
            if (from->isKinematicObject()) {
                // Bullet gives a kinematic body the velocity of its last move: the copy is set one step
                // back along the original's motion, so that its step finds the same velocity.
                btTransform before;
                btTransformUtil::integrateTransform(from->getWorldTransform(), -from->getLinearVelocity(),
                                                    -from->getAngularVelocity(),
                                                    static_cast<btScalar>(Engine::Time::fixedDeltaTime()), before);
                to->setInterpolationWorldTransform(before);
                to->setWorldTransform(from->getWorldTransform());
            } else {
                to->setWorldTransform(from->getWorldTransform());
                to->setInterpolationWorldTransform(from->getWorldTransform());
                to->setLinearVelocity(from->getLinearVelocity());
                to->setAngularVelocity(from->getAngularVelocity());
                to->setGravity(from->getGravity());
            }
            if (to->getActivationState() != from->getActivationState()) to->forceActivationState(from->getActivationState());
            to->setDeactivationTime(from->getDeactivationTime());
        }
        for (auto& [from, to] : others_) {
            if (to->getWorldTransform().getOrigin() == from->getWorldTransform().getOrigin() &&
                to->getWorldTransform().getBasis() == from->getWorldTransform().getBasis())
                continue;
            to->setWorldTransform(from->getWorldTransform());
            to->setInterpolationWorldTransform(from->getWorldTransform());
            world_->updateSingleAabb(to);
        }
    }
    /// Finds the pairs and contacts of the copies once (untimed), so that a freshly made twin steps
    /// like one that has been running rather than paying for a first broadphase pass.
    void Prime() { world_->performDiscreteCollisionDetection(); }
    /// `steps` fixed steps, each one stepSimulation call, as the game's world takes them.
    void Step(int steps) {
        const btScalar dt = static_cast<btScalar>(Engine::Time::fixedDeltaTime());
        for (int i = 0; i < steps; ++i) world_->stepSimulation(dt, 0, dt);
    }
    /// One game frame of `frameDt`: the fixed steps the game's loop takes in it (the time left over
    /// carries to the next frame, as in the loop).
    void Frame(double frameDt) {
        pending_ += frameDt;
        const int steps = static_cast<int>(pending_ / Engine::Time::fixedDeltaTime());
        pending_ -= steps * Engine::Time::fixedDeltaTime();
        Step(steps);
    }
    btDiscreteDynamicsWorld& world() { return *world_; }
    int bodies() const { return static_cast<int>(copies_.size()); }
    int manifolds() const { return world_->getDispatcher()->getNumManifolds(); }
    /// Mean distance between the game's bodies and their copies (how far the two have drifted apart).
    double Drift() const {
        double sum = 0;
        for (auto& [from, to] : bodies_) sum += (from->getWorldTransform().getOrigin() - to->getWorldTransform().getOrigin()).length();
        return bodies_.empty() ? 0 : sum / static_cast<double>(bodies_.size());
    }

private:
    static void ContactsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (a->hasContactResponse() && b->hasContactResponse()) btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionObject>> copies_;
    std::vector<const btCollisionObject*> sources_;
    std::vector<std::pair<const btRigidBody*, btRigidBody*>> bodies_;
    std::vector<std::pair<const btCollisionObject*, btCollisionObject*>> others_;
    double pending_ = 0;
};

}  // namespace KerfuzzBench

#pragma once
// The honest baseline of the frame benchmarks: Bullet's own stepSimulation of copies of the game's bodies.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace KerfuzzBench {

/// Bullet on its own: a fresh dynamics world holding copies of every collision object of the game's
/// world (same shapes, frames, masses, damping, friction and flags), stepped with stepSimulation at
/// the same fixed step. Each frame the game's body frames and velocities are copied in first
/// (untimed), so Bullet steps the same situations the game stepped.
class BulletTwin {
public:
    explicit BulletTwin(btDiscreteDynamicsWorld& game) {
        world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
        world_->setGravity(game.getGravity());
        const auto& objects = game.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* src = objects[i];
            const btRigidBody* body = btRigidBody::upcast(src);
            if (body && body->getInvMass() > 0) {
                const btScalar mass = 1 / body->getInvMass();
                btVector3 inertia(0, 0, 0);
                const btVector3 inv = body->getInvInertiaDiagLocal();
                for (int k = 0; k < 3; ++k) inertia[k] = inv[k] > 0 ? 1 / inv[k] : 0;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, src->getCollisionShape(), inertia);
                info.m_startWorldTransform = src->getWorldTransform();
                info.m_linearDamping = body->getLinearDamping();
                info.m_angularDamping = body->getAngularDamping();
                info.m_friction = src->getFriction();
                info.m_restitution = src->getRestitution();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setLinearFactor(body->getLinearFactor());
                copy->setAngularFactor(body->getAngularFactor());
                copy->setCollisionFlags(src->getCollisionFlags());
                copy->setActivationState(src->getActivationState());
                world_->addRigidBody(copy.get(), body->getBroadphaseHandle()->m_collisionFilterGroup,
                                     body->getBroadphaseHandle()->m_collisionFilterMask);
                pairs_.push_back({body, copy.get()});
                objects_.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(src->getCollisionShape());
                copy->setWorldTransform(src->getWorldTransform());
                copy->setFriction(src->getFriction());
                copy->setRestitution(src->getRestitution());
                copy->setCollisionFlags(src->getCollisionFlags());
                // As Bullet files static objects itself, so that two of them are never paired.
                world_->addCollisionObject(copy.get(), btBroadphaseProxy::StaticFilter,
                                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                objects_.push_back(std::move(copy));
            }
        }
    }
    ~BulletTwin() {
        for (auto& o : objects_) world_->removeCollisionObject(o.get());
    }
    /// Puts each copy where its original is now, moving as it moves.
    void CopyState() {
        for (auto& [from, to] : pairs_) {
            to->setWorldTransform(from->getWorldTransform());
            to->setInterpolationWorldTransform(from->getWorldTransform());
            to->setLinearVelocity(from->getLinearVelocity());
            to->setAngularVelocity(from->getAngularVelocity());
            if (from->isActive()) to->activate();
        }
    }
    /// Finds the pairs and contacts of the copies once (untimed), so that a freshly made twin steps
    /// like one that has been running rather than paying for a first broadphase pass.
    void Prime() { world_->performDiscreteCollisionDetection(); }
    void Step(float frameDt) { world_->stepSimulation(frameDt, 4, Engine::Time::fixedDeltaTime()); }
    btDiscreteDynamicsWorld& world() { return *world_; }
    int bodies() const { return static_cast<int>(objects_.size()); }
    int manifolds() const { return world_->getDispatcher()->getNumManifolds(); }
    /// Mean distance between the game's bodies and their copies (how far the two have drifted apart).
    double Drift() const {
        double sum = 0;
        for (auto& [from, to] : pairs_) sum += (from->getWorldTransform().getOrigin() - to->getWorldTransform().getOrigin()).length();
        return pairs_.empty() ? 0 : sum / static_cast<double>(pairs_.size());
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::pair<const btRigidBody*, btRigidBody*>> pairs_;
};

}  // namespace KerfuzzBench

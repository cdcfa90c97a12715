/*
 * Holds the settings and motion of a body and passes them to its Bullet body, which PhysicsWorld
 * builds and rebuilds. Settings that are part of the Bullet body's construction go through
 * Changed(), which asks the world for a rebuild; the others are stored or applied at once. Motion
 * setters and forces act on the live dynamic body found by DynamicBody(); without one they wait in
 * velocity_ and angularVelocity_, or are dropped when they cannot be kept. Poses come from the
 * Bullet body, whose origin is the centre of mass, unless the Transform has changed since the last
 * sync.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

KERFUZZ_COMPONENT(Rigidbody);

using detail::PhysicsWorld;
using detail::ToBt;
using detail::ToGlm;

Rigidbody::Rigidbody() : sim_(std::make_unique<detail::BodyState>()) {}

Rigidbody::~Rigidbody() {
    // The world lists bodies by raw pointer, so one still registered must be withdrawn before its
    // memory goes. Instance() is used rather than Get() so that teardown does not create a new
    // world.
    if (sim_->reg != detail::BodyState::Reg::Off)
        if (auto* w = PhysicsWorld::Instance()) w->Disable(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Enable(*this); }

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Instance()) w->Disable(*this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::Changed() {
    // An unregistered body has no simulation state to rebuild; the new value simply stays in its
    // field.
    if (sim_->reg == detail::BodyState::Reg::Off) return;
    if (auto* w = PhysicsWorld::Instance()) w->BodyChanged(*this);
}

void Rigidbody::Read(ComponentReader& reader) {
    reader.Field("mass", mass_);
    // AddForce divides by the mass, so zero or negative scene data is raised to the same floor as
    // in SetMass.
    mass_ = std::max(mass_, 1e-4f);
    reader.Field("drag", drag_);
    reader.Field("angularDrag", angularDrag_);
    reader.Field("isKinematic", isKinematic_);
    reader.Field("useGravity", useGravity_);
    int constraints = static_cast<int>(constraints_);
    // The flags are read as one integer and combine by addition: 80 = 16 + 64 freezes rotation
    // about x and z. Without the field the current flags stay.
    if (reader.Field("constraints", constraints)) constraints_ = static_cast<RigidbodyConstraints>(constraints);
    reader.Field("maxAngularVelocity", maxAngularVelocity_);
}

// ---- settings ------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    mass_ = std::max(mass, 1e-4f);
    Changed();
}

// Clamped because negative damping would feed speed into the body instead of taking it away.
void Rigidbody::SetDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }

void Rigidbody::SetIsKinematic(bool value) {
    // Setting the same value again must not reach the reset below, which would stop a moving body.
    if (value == isKinematic_) return;
    isKinematic_ = value;
    // A body let go starts at rest; what it is given before the world rebuilds it is kept.
    if (!value && sim_->body) velocity_ = angularVelocity_ = glm::vec3(0.0f);
    Changed();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    if (auto& body = sim_->body; body && !isKinematic_) {
        const glm::vec3 g = PhysicsWorld::Instance() ? PhysicsWorld::Instance()->gravity() : glm::vec3(0.0f);
        // Applied directly, so no rebuild is needed. Bullet takes an acceleration here, not a
        // force, and keeps it per body.
        body->setGravity(value ? ToBt(g) : btVector3(0, 0, 0));
        // A sleeping body would otherwise hang in place after gravity is switched on.
        body->activate();
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    Changed();
}

void Rigidbody::SetMaxAngularVelocity(float value) { maxAngularVelocity_ = std::max(0.0f, value); }

// ---- motion --------------------------------------------------------------------------------

btRigidBody* Rigidbody::DynamicBody() const {
    // A body switched from kinematic to dynamic stays kinematic in the world until the next sync
    // rebuilds it; motion given meanwhile waits in velocity_ and angularVelocity_, like motion given
    // before the body existed.
    btRigidBody* body = sim_->body.get();
    return body && !body->isKinematicObject() ? body : nullptr;
}

glm::vec3 Rigidbody::velocity() const {
    const btRigidBody* body = sim_->body.get();
    // A kinematic body reports the velocity Bullet holds for it, and so does a live dynamic one.
    // In between, when the switch to dynamic still awaits its rebuild, the Bullet value is out of
    // date and the stored velocity is returned.
    return body && (isKinematic_ || DynamicBody()) ? ToGlm(body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    // Kinematic bodies take their motion from their pose, so a velocity given to them is ignored,
    // not saved for later.
    if (isKinematic_) return;
    velocity_ = v;
    if (btRigidBody* body = DynamicBody()) {
        // The linear factor is applied by hand because setLinearVelocity does not do so; without
        // it a frozen axis would still move.
        body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
        body->activate();
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* body = sim_->body.get();
    return body && (isKinematic_ || DynamicBody()) ? ToGlm(body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (isKinematic_) return;
    angularVelocity_ = w;
    if (btRigidBody* body = DynamicBody()) {
        body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
        body->activate();
    }
}

glm::vec3 Rigidbody::position() const {
    // If the Transform was changed after the last sync, the Bullet pose is stale and the Transform
    // decides.
    if (!sim_->body || sim_->syncedVersion != transform().version()) return transform().position();
    const btTransform& f = sim_->body->getWorldTransform();
    // Bullet places the body at its centre of mass, so the rotated offset is taken off again. With
    // com (0, 1, 0), no rotation and a body origin of (0, 5, 0), the object is at (0, 4, 0).
    return ToGlm(f.getOrigin()) - ToGlm(f.getRotation()) * sim_->com;
}

glm::quat Rigidbody::rotation() const {
    if (!sim_->body || sim_->syncedVersion != transform().version()) return transform().rotation();
    return ToGlm(sim_->body->getWorldTransform().getRotation());
}

// The teleport is written to the Transform alone; the Bullet body follows when the world syncs.
void Rigidbody::SetPosition(const glm::vec3& p) { transform().SetPosition(p); }
void Rigidbody::SetRotation(const glm::quat& q) { transform().SetRotation(q); }

glm::vec3 Rigidbody::centerOfMass() const { return sim_->com; }

glm::vec3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * sim_->com; }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* body = DynamicBody();
    if (isKinematic_) return;
    if (!body) {
        // Not simulated yet: instant changes wait in the velocity, continuous ones have nothing to act on.
        if (mode == ForceMode::VelocityChange) velocity_ += force;
        else if (mode == ForceMode::Impulse) velocity_ += force / mass_;
        return;
    }
    switch (mode) {
        case ForceMode::Force: body->applyCentralForce(ToBt(force)); break;
        // Bullet divides forces by the mass, so multiplying first cancels it: 3 units/s^2 on a
        // mass of 2 becomes a force of 6.
        case ForceMode::Acceleration: body->applyCentralForce(ToBt(force * mass_)); break;
        case ForceMode::Impulse: body->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
            // Unlike the applyCentral calls, this setter does not respect frozen axes, hence the
            // explicit factor.
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(force) * body->getLinearFactor());
            break;
    }
    body->activate();
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* body = DynamicBody();
    if (isKinematic_) return;
    if (!body) {
        // Only a velocity change can wait here. Turning an impulse into spin needs the inertia,
        // which exists only with the body, so the other modes are dropped.
        if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
        return;
    }
    switch (mode) {
        case ForceMode::Force: body->applyTorque(ToBt(torque)); break;
        case ForceMode::Impulse: body->applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque) * body->getAngularFactor());
            break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: the inertia tensor applied to it.
            const btMatrix3x3& basis = body->getWorldTransform().getBasis();
            // Bullet stores the inertia as a diagonal in the body's own axes, so the acceleration
            // is turned into them, scaled per axis and turned back.
            btVector3 local = basis.transpose() * ToBt(torque);
            const btVector3 invInertia = body->getInvInertiaDiagLocal();
            // Dividing by the inverse inertia multiplies by the inertia: 3 rad/s^2 with an inverse
            // of 0.5 needs a torque of 6. An inverse of zero means the axis cannot be turned, and
            // it gets no torque.
            for (int i = 0; i < 3; ++i) local[i] = invInertia[i] > 0 ? local[i] / invInertia[i] : 0;
            body->applyTorque(basis * local);
            break;
        }
    }
    body->activate();
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    btRigidBody* body = DynamicBody();
    if (isKinematic_) return;
    if (!body) {
        // Without a body there is no inertia to derive spin from, so only the linear part is kept,
        // under AddForce's rules.
        AddForce(force, mode);
        return;
    }
    // Bullet expects the lever arm from the centre of mass, in world axes.
    const btVector3 rel = ToBt(position - worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force: body->applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: body->applyForce(ToBt(force * mass_), rel); break;
        case ForceMode::Impulse: body->applyImpulse(ToBt(force), rel); break;
        // An impulse of force times mass changes the centre's velocity by exactly `force`, and
        // adds the spin that the lever arm causes.
        case ForceMode::VelocityChange: body->applyImpulse(ToBt(force * mass_), rel); break;
    }
    body->activate();
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    const glm::vec3 com = worldCenterOfMass();
    const float distance = glm::length(com - position);
    if (radius > 0 && distance > radius) return;
    // Fading uses the distance to the real position, not the lowered one. A force of 100 with
    // radius 10 at distance 4 is scaled by 0.6 and pushes with 60.
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    glm::vec3 dir = com - (position - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float len = glm::length(dir);
    // A body right at the push origin has no direction of its own, so it is pushed straight up.
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    // Only records the target for the world to pick up; a second call before then replaces the
    // first.
    sim_->hasMovePosition = true;
    sim_->movePosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    sim_->hasMoveRotation = true;
    sim_->moveRotation = rotation;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = DynamicBody()) body->activate(true);
}

void Rigidbody::Sleep() {
    if (auto& body = sim_->body; body && !isKinematic_) {
        // Cleared first so that velocity() and angularVelocity() read zero at once.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

bool Rigidbody::IsSleeping() const {
    // A body that is merely about to fall asleep still counts as awake, and a kinematic one is
    // never asleep.
    return sim_->body && !isKinematic_ && sim_->body->getActivationState() == ISLAND_SLEEPING;
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
    // Spin adds the cross product with the offset from the centre of mass: turning at 2 rad/s
    // about y, a point 3 units along x gains (0, 0, -6).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

}  // namespace Engine

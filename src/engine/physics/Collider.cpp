/*
 * Connects a collider component to PhysicsWorld. Enabling registers it, disabling or destroying
 * withdraws it, and setters that alter the shape ask for a rebuild. The registration state in sim_
 * decides whether the world needs to be told.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using detail::PhysicsWorld;

Collider::Collider() : sim_(std::make_unique<detail::ColliderState>()) {}

Collider::~Collider() {
    // Normally OnDisable has taken it out already.
    if (sim_->reg != detail::ColliderState::Reg::Off)
        if (auto* w = PhysicsWorld::Instance()) w->Disable(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().Enable(*this); }

void Collider::OnDisable() {
    // Instance() may be null, in which case there is no world left to withdraw from.
    if (auto* w = PhysicsWorld::Instance()) w->Disable(*this);
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::SetIsTrigger(bool value) {
    if (value == isTrigger_) return;
    auto* w = PhysicsWorld::Instance();
    const bool registered = w && sim_->reg != detail::ColliderState::Reg::Off;
    // Withdrawn while the old flag still stands and registered again under the new one, so the
    // world never sees the flag change on a registered collider.
    if (registered) w->Disable(*this);
    isTrigger_ = value;
    if (registered) w->Enable(*this);
}

void Collider::SetMaterial(const PhysicMaterial& material) { material_ = material; }

void Collider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The attached pointer counts only in the Attached state; in others the answer is null.
    return sim_->reg == detail::ColliderState::Reg::Attached ? sim_->attached : nullptr;
}

bool Collider::inSimulation() const {
    return sim_->reg == detail::ColliderState::Reg::Standalone || sim_->reg == detail::ColliderState::Reg::Attached;
}

void Collider::ShapeChanged() {
    // An unregistered collider needs no rebuild request.
    if (sim_->reg == detail::ColliderState::Reg::Off) return;
    if (auto* w = PhysicsWorld::Instance()) w->ShapeChanged(*this);
}

void Collider::Read(ComponentReader& reader) {
    reader.Field("isTrigger", isTrigger_);
    reader.Field("center", center_);
    reader.Field("material", material_);
}

}  // namespace Engine

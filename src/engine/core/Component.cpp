/*
 * Ties a component to its object and the world: teardown drops its routines and callbacks, and
 * enable changes are reported to World.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/routines/Routines.h"

namespace Engine {

Component::~Component() {
    // A routine or callback never outlives the component that owns it.
    Routines::StopAll(this);
    UpdateDispatcher::RemoveAll(this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already updated here, so World sees the new state; an unattached component only
    // stores it.
    if (gameObject_) World::Get().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

}  // namespace Engine

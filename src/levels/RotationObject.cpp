/*
 * Turns a rigid body by a small rotation in each FixedUpdate. OnEnable finds the body, then
 * registers Spin with the dispatcher, directly or after a delay routine. OnDisable undoes both,
 * and Spin relies on the body found there.
 */
#include "levels/RotationObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routines/Routines.h"

namespace Kerfuzz::Level::Move {

KERFUZZ_COMPONENT(RotationObject);

namespace {
// Both parameters are taken by value because the coroutine outlives the call that started it;
// references to temporaries would dangle after the wait.
Engine::Routine AfterDelay(float seconds, std::function<void()> then) {
    co_await Engine::WaitForSeconds{seconds};
    then();
}
}  // namespace

void RotationObject::SetVectorRotation(const glm::vec3& axis) {
    // A zero axis stays zero instead of being divided by its length, and the body then does not
    // turn. An axis of (0, 2, 0) becomes (0, 1, 0), so Speed alone sets the rate.
    const float len = glm::length(axis);
    _vectorRotation = len > 0 ? axis / len : glm::vec3(0.0f);
}

void RotationObject::OnEnable() {
    if (!_rigidbody) _rigidbody = GetComponent<Engine::Rigidbody>();
    if (!_rigidbody) {
        // Nothing to spin; the scene data is missing its body.
        Engine::Log::Error("RotationObject on '{0}' has no Rigidbody to turn", gameObject().Path());
        return;
    }
    if (TimeExpectations > 0) Engine::Routines::Start(this, AfterDelay(TimeExpectations, [this] { StartSpinning(); }));
    else StartSpinning();
}

void RotationObject::StartSpinning() {
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::FixedUpdate, this, [this] { Spin(); });
}

void RotationObject::Spin() {
    const float step = Engine::Time::deltaTime();
    _rigidbody->MoveRotation(_rigidbody->rotation() * Engine::Euler(_vectorRotation * Speed * step));
}

// Switching off can come before or after the delay has run out, so both the registered step and
// the waiting routine are dropped.
void RotationObject::OnDisable() {
    Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::FixedUpdate, this);
    Engine::Routines::StopAll(this);
}

void RotationObject::Read(Engine::ComponentReader& reader) {
    glm::vec3 axis = _vectorRotation;
    if (reader.Field("VectorRotation", axis)) SetVectorRotation(axis);
    reader.Field("Speed", Speed);
    reader.Field("TimeExpectations", TimeExpectations);
}

}  // namespace Kerfuzz::Level::Move

/*
 * Turns the platform by its rate times the frame time, and derives from the same rate how fast a
 * point is carried.
 */
#include "levels/RotatingPlatform.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

KERFUZZ_COMPONENT(RotatingPlatform);

glm::vec3 RotatingPlatform::GetPointVelocity(const glm::vec3& point) const {
    const float dt = Engine::Time::deltaTime();
    if (dt <= 0) return glm::vec3(0.0f);  // paused: nothing turns, and no division by zero
    const glm::vec3 r = point - transform().position();
    // At 90 degrees per second about y, 0.02 s and 2 units out, the turn is 1.8 degrees and the
    // result about 3.14 units per second.
    const glm::vec3 turned = Engine::Euler(angularVelocity * dt) * r;
    return (turned - r) / dt;
}

void RotatingPlatform::Update() { transform().Rotate(angularVelocity * Engine::Time::deltaTime()); }

void RotatingPlatform::Read(Engine::ComponentReader& reader) { reader.Field("angularVelocity", angularVelocity); }

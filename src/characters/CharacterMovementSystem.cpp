/*
 * Holds plain pointers to the registered characters and, each tick, builds one cast command per
 * character, runs the batch and writes the results back by the same index. Characters, commands
 * and hits are parallel lists, so the registration list must not change during a tick. A character
 * has to be removed before it is destroyed, because Tick follows its pointer without a check.
 */
#include "characters/CharacterMovementSystem.h"

#include <algorithm>

#include "characters/CharacterMovement.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"

namespace Kerfuzz::Character {

void CharacterMovementSystem::Inject(Engine::Container&) {}

void CharacterMovementSystem::Initialize() { Engine::Log::Info("CharacterMovementSystem initialized"); }

void CharacterMovementSystem::AddCharacter(CharacterMovement* movement) { _characters.push_back(movement); }

void CharacterMovementSystem::RemoveCharacter(CharacterMovement* movement) { std::erase(_characters, movement); }

void CharacterMovementSystem::Tick() {
    const size_t n = _characters.size();
    if (n == 0) return;
    // Kept between frames: no allocation per frame.
    std::vector<Engine::SphereCastCommand>& commands = _commands;
    std::vector<Engine::RaycastHit>& hits = _hits;
    commands.assign(n, Engine::SphereCastCommand{});
    hits.assign(n, Engine::RaycastHit{});
    for (size_t i = 0; i < n; ++i) {
        const Engine::CapsuleCollider* capsule = _characters[i]->capsuleCollider;
        Engine::SphereCastCommand& c = commands[i];
        if (!capsule) {
            c.distance = 0;  // nothing to probe from: a miss
            continue;
        }
        c.origin = capsule->transform().TransformPoint(capsule->center());
        c.radius = kProbeRadius * capsule->radius();
        c.direction = {0.0f, -1.0f, 0.0f};
        // For an unscaled, upright capsule of height 2 and radius 0.5, a sphere of radius 0.3
        // travels 1.2 from the centre, so its lowest point ends 0.5 below the capsule's bottom.
        c.distance = kProbeReach * capsule->height();
        c.layerMask = Engine::LayerMask::DefaultRaycastLayers;
        // Ground is solid: trigger volumes the character passes through are not something to stand on.
        c.queryTriggerInteraction = Engine::QueryTriggerInteraction::Ignore;
    }
    Engine::Physics::SphereCastBatch(commands, hits);
    for (size_t i = 0; i < n; ++i) {
        CharacterMovement& m = *_characters[i];
        m.spherecastHitInfo = hits[i];
        m._groundColliderId = hits[i].collider ? hits[i].collider->id() : 0;
        m.SetIsGrounded(hits[i].normal != glm::vec3(0.0f));
    }
}

}  // namespace Kerfuzz::Character

/*
 * Stands a character up at a given point, keeping only the ground heading of its old pose.
 */
#include "characters/Respawn.h"

#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace Kerfuzz::Character {

namespace {
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

void SetDownUpright(ICharacter& character, const glm::vec3& position) {
    Engine::Transform& t = character.gameObject().transform();
    glm::vec3 facing = Flat(t.forward());
    if (glm::dot(facing, facing) < 1e-6f) facing = Flat(t.up());  // lying face down: its back says where it looked
    // The normalize below needs a vector with length, so a fixed heading stands in when neither
    // axis gives one.
    if (glm::dot(facing, facing) < 1e-6f) facing = glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::quat upright = Engine::LookRotation(glm::normalize(facing), glm::vec3(0.0f, 1.0f, 0.0f));
    if (Engine::Rigidbody* rb = character.gameObject().GetComponent<Engine::Rigidbody>()) {
        rb->SetAngularVelocity(glm::vec3(0.0f));
        // Body and transform get the same rotation, so neither is left holding the fallen pose.
        rb->SetRotation(upright);
    }
    t.SetRotation(upright);
    character.SetPosition(position);
}

}  // namespace Kerfuzz::Character

/*
 * Forwards a trigger entry to the bot's own Jump and ignores colliders whose object has no
 * BotController.
 */
#include "characters/BotJumpCollider.h"

#include "characters/BotController.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(BotJumpCollider);

void BotJumpCollider::OnTriggerEnter(Engine::Collider& other) {
    if (auto* bot = other.gameObject().GetComponent<BotController>()) bot->Jump();
}

}  // namespace Kerfuzz::Character

/*
 * Passes a tagged collider's character, looked up from its object through its parents, to the race
 * controller. Triggers are ignored until Setting has supplied that controller.
 */
#include "levels/race/FinishLine.h"

#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "levels/race/RaceLevelController.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(FinishLine);

void FinishLine::OnTriggerEnter(Engine::Collider& other) {
    if (!_levelController || !other.gameObject().CompareTag("Player")) return;
    if (auto* character = other.gameObject().GetComponentInParent<Character::ICharacter>())
        _levelController->TryFinishPlayer(character);
}

}  // namespace Kerfuzz::Level

/*
 * Passes a character that enters the trigger on to the controller, together with the index that
 * Init stored.
 */
#include "levels/Checkpoint.h"

#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "levels/CheckpointController.h"

namespace Kerfuzz::Level::Checkpoint {

KERFUZZ_COMPONENT(Checkpoint);

void Checkpoint::Init(int index, CheckpointController* controller) {
    _index = index;
    _checkpointController = controller;
    _isInit = true;
}

void Checkpoint::OnTriggerEnter(Engine::Collider& other) {
    // Until Init has run there is no controller and the index is -1, so entries are ignored.
    if (!_isInit || !_checkpointController) return;
    if (auto* character = other.gameObject().GetComponent<Character::ICharacter>())
        _checkpointController->BestandenCheckpoint(character, _index);
}

}  // namespace Kerfuzz::Level::Checkpoint

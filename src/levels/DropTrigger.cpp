/*
 * Turns a character's entry into a CharacterDropEvent; it keeps no record of who fell, so each
 * further entry sends another.
 */
#include "levels/DropTrigger.h"

#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"

namespace Kerfuzz::Level::Checkpoint {

KERFUZZ_COMPONENT(DropTrigger);

void DropTrigger::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void DropTrigger::OnTriggerEnter(Engine::Collider& other) {
    if (!_eventManager) return;
    // A collider whose object has no ICharacter sends nothing.
    if (auto* character = other.gameObject().GetComponent<Character::ICharacter>())
        _eventManager->Send(Event::CharacterDropEvent{.Character = character});
}

}  // namespace Kerfuzz::Level::Checkpoint

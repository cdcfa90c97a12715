/*
 * Reports a character through OnCharacterDrop on its first entry and skips later entries by
 * searching the list of those already reported.
 */
#include "levels/FallCollider.h"

#include <algorithm>

#include "characters/ICharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Collider.h"

KERFUZZ_COMPONENT(FallCollider);

void FallCollider::OnTriggerEnter(Engine::Collider& other) {
    auto* character = other.gameObject().GetComponent<Kerfuzz::Character::ICharacter>();
    if (!character || std::find(characters.begin(), characters.end(), character) != characters.end()) return;
    // Recorded before the call, so a listener that reads the list already finds this character in
    // it.
    characters.push_back(character);
    OnCharacterDrop.Invoke(character);
}

void FallCollider::Read(Engine::ComponentReader& r) { r.Field("startCount", startCount); }

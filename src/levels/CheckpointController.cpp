/*
 * Remembers the last checkpoint index each character touched and, when a CharacterDropEvent
 * arrives, sets the character down at a random spawn point of that checkpoint. Awake gives the
 * triggers their indices, which are positions in CheckpointInfos, so the list must keep its order
 * afterwards. Events are subscribed to when the component is enabled and dropped when it is
 * disabled; the end of the level stops the drop event earlier.
 */
#include "levels/CheckpointController.h"

#include <nlohmann/json.hpp>

#include "characters/ICharacter.h"
#include "characters/Respawn.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "levels/Checkpoint.h"

namespace Kerfuzz::Level::Checkpoint {

KERFUZZ_COMPONENT(CheckpointController);

using Engine::Log;

void CheckpointController::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void CheckpointController::Read(Engine::ComponentReader& r) {
    auto it = r.fields().find("CheckpointInfos");
    if (it == r.fields().end()) return;
    if (!it->is_array()) {
        r.FieldError("CheckpointInfos", "expected a list of checkpoints");
        return;
    }
    // Sized once: the references resolved after the load are written into these records.
    CheckpointInfos.assign(it->size(), CheckpointInfo{});
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& info = (*it)[i];
        if (!info.is_object()) {
            r.FieldError("CheckpointInfos", "expected {\"Checkpoint\": path, \"SpamPoints\": [...]}");
            // The empty record stays, so later checkpoints keep their indices; Awake then reports
            // this one as having no trigger.
            continue;
        }
        if (auto cp = info.find("Checkpoint"); cp != info.end())
            r.RefValue(*cp, "CheckpointInfos.Checkpoint", CheckpointInfos[i].Checkpoint);
        if (auto sp = info.find("SpamPoints"); sp != info.end()) {
            if (!sp->is_array()) {
                r.FieldError("CheckpointInfos.SpamPoints", "expected a list of points");
                // Only the points are skipped; the trigger reference has already been handed to
                // the reader.
                continue;
            }
            auto& points = CheckpointInfos[i].SpamPoints;
            points.assign(sp->size(), LevelPoint{});
            for (size_t k = 0; k < sp->size(); ++k) LevelPoint::Read(r, "CheckpointInfos.SpamPoints", (*sp)[k], points[k]);
        }
    }
}

void CheckpointController::Awake() {
    if (CheckpointInfos.empty()) {
        Log::Error("{0}: CheckpointController has no checkpoints!!!", gameObject().Path());
        return;
    }
    for (size_t i = 0; i < CheckpointInfos.size(); ++i) {
        if (!CheckpointInfos[i].Checkpoint) {
            Log::Error("{0}: checkpoint {1} has no trigger!!!", gameObject().Path(), i);
            // Numbering goes by list position, so a missing trigger leaves a gap instead of
            // shifting the rest.
            continue;
        }
        CheckpointInfos[i].Checkpoint->Init(static_cast<int>(i), this);
    }
}

void CheckpointController::OnEnable() {
    if (!_eventManager) return;
    // Two flags are kept because OnFinishLevel ends only the drop subscription; they stop a second
    // subscribe and an unsubscribe without a subscription.
    if (!_listensFinish) _eventManager->Subscribe<Event::FinishLevel>(this, &CheckpointController::OnFinishLevel);
    if (!_listensDrops) _eventManager->Subscribe<Event::CharacterDropEvent>(this, &CheckpointController::OnCharacterDrop);
    _listensFinish = _listensDrops = true;
}

void CheckpointController::Unsubscribe() {
    if (!_eventManager) return;
    if (_listensFinish) _eventManager->Unsubscribe<Event::FinishLevel>(this, &CheckpointController::OnFinishLevel);
    if (_listensDrops) _eventManager->Unsubscribe<Event::CharacterDropEvent>(this, &CheckpointController::OnCharacterDrop);
    _listensFinish = _listensDrops = false;
}

void CheckpointController::OnDisable() { Unsubscribe(); }

void CheckpointController::OnFinishLevel() {
    // Drops after the end leave the characters where they fell.
    if (_eventManager && _listensDrops)
        _eventManager->Unsubscribe<Event::CharacterDropEvent>(this, &CheckpointController::OnCharacterDrop);
    _listensDrops = false;
}

void CheckpointController::OnCharacterDrop(const Event::CharacterDropEvent& e) { SpamToCheckpoint(e.Character); }

void CheckpointController::BestandenCheckpoint(Character::ICharacter* character, int indexCheckpoint) {
    if (indexCheckpoint < 0) {
        Log::Error("Checkpoint isn't init!!!");
        return;
    }
    // The latest touch replaces the earlier one even when it lies further back: after 3, touching
    // 1 leaves 1.
    if (character) _checkpointChar[character] = indexCheckpoint;
}

int CheckpointController::CheckpointOf(const Character::ICharacter* character) const {
    auto it = _checkpointChar.find(character);
    // -1 marks a character that touched none, as 0 is the first checkpoint's index.
    return it == _checkpointChar.end() ? -1 : it->second;
}

int CheckpointController::Respawns(const Character::ICharacter* character) const {
    auto it = _respawns.find(character);
    return it == _respawns.end() ? 0 : it->second;
}

void CheckpointController::SpamToCheckpoint(Character::ICharacter* character) {
    // Without checkpoints (reported when the controller woke) characters stay where they fell.
    if (!character || CheckpointInfos.empty()) return;
    int index = CheckpointOf(character);
    if (index < 0) {
        // Logged at each such drop, since the fallback index is not stored for the character.
        Log::Error("Character isn't bestanden checkpoint!!!");
        index = 0;
    }
    // BestandenCheckpoint rejects only negative indices, so one past the end is caught here before
    // it is used.
    if (static_cast<size_t>(index) >= CheckpointInfos.size()) {
        Log::Error("{0}: no checkpoint {1} to put '{2}' back at!!!", gameObject().Path(), index,
                   character->gameObject().name());
        return;
    }
    const auto& points = CheckpointInfos[static_cast<size_t>(index)].SpamPoints;
    if (points.empty()) {
        // insert reports true only the first time, so an empty checkpoint is logged once, while
        // each drop still leaves the character where it fell.
        if (_reportedEmpty.insert(index).second)
            Log::Error("{0}: checkpoint {1} has no spawn points!!!", gameObject().Path(), index);
        return;
    }
    // The upper bound is left out: with 4 points, pick is 0 to 3.
    const int pick = Engine::Random::Range(0, static_cast<int>(points.size()));
    Character::SetDownUpright(*character, points[static_cast<size_t>(pick)].Position());
    // Reached only after the character was set down, so attempts that returned early do not count.
    ++_respawns[character];
}

}  // namespace Kerfuzz::Level::Checkpoint

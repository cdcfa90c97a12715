#pragma once
// Checkpoints along a course: each character's last touched checkpoint is where it is put back after
// falling into a drop trigger, at one of that checkpoint's spawn points chosen at random.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "levels/LevelPoint.h"

class EventManager;
namespace Kerfuzz::Character {
class ICharacter;
}
namespace Kerfuzz::Event {
struct CharacterDropEvent;
}

namespace Kerfuzz::Level::Checkpoint {

class Checkpoint;

struct CheckpointInfo {
    /// The checkpoint's trigger.
    Kerfuzz::Level::Checkpoint::Checkpoint* Checkpoint = nullptr;
    /// Where a character is put back.
    std::vector<LevelPoint> SpamPoints;
};

class CheckpointController final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(CheckpointController)

    /// In course order.
    std::vector<CheckpointInfo> CheckpointInfos;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    /// Gives every checkpoint its index.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// `character` touched checkpoint `indexCheckpoint` (the last one touched counts).
    void BestandenCheckpoint(Character::ICharacter* character, int indexCheckpoint);
    /// Puts `character` back at a spawn point of its last checkpoint (the first when it touched none).
    void SpamToCheckpoint(Character::ICharacter* character);

    /// Index of the checkpoint `character` touched last, or -1.
    int CheckpointOf(const Character::ICharacter* character) const;
    /// Times `character` was put back in this level.
    int Respawns(const Character::ICharacter* character) const;

    void OnCharacterDrop(const Event::CharacterDropEvent& e);
    void OnFinishLevel();

private:
    void Unsubscribe();

    std::unordered_map<const Character::ICharacter*, int> _checkpointChar;
    std::unordered_map<const Character::ICharacter*, int> _respawns;
    std::set<int> _reportedEmpty;  // checkpoints without spawn points, logged once each
    EventManager* _eventManager = nullptr;
    bool _listensDrops = false;
    bool _listensFinish = false;
};

}  // namespace Kerfuzz::Level::Checkpoint

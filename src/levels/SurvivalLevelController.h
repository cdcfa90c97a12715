#pragma once
// What the floor levels (hexagons, party arenas) share: characters placed at start positions, a fall
// collider below that reports each character once, and the count of falls. The player loses on
// falling; the player wins as soon as enough others have fallen that only the qualifying number is
// left standing. Later falls are not counted.
#include <string>
#include <vector>

#include "levels/BaseLevelController.h"
#include "levels/LevelPoint.h"

class FallCollider;

namespace Kerfuzz::Level {

class LevelManager;

class SurvivalLevelController : public BaseLevelController {
public:
    /// The trigger below the floors.
    ::FallCollider* fallCollider = nullptr;
    /// One per character, in registry order.
    std::vector<LevelPoint> startPositions;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    /// The base's start, then listens to the fall collider and switches it off until the set-up.
    void Start() override;
    void OnDestroy() override;

    /// A character fell through (reported once per character by the fall collider).
    virtual void OnCharacterDrop(Character::ICharacter* character);

    int PlayerDrops() const { return _playerDrops; }
    int MaxPlayerDrop() const { return _maxPlayerDrop; }
    /// The characters placed by the set-up, in registry order.
    const std::vector<Character::ICharacter*>& Placed() const { return _placed; }
    /// The condition line as shown: the localised template, a line feed, fallen / needed.
    std::string ConditionText() const;

protected:
    /// Set-up steps shared by the floor levels: the level's texts, the characters placed (the surplus
    /// beyond the start positions switched off first) and the falls needed counted from those placed.
    void SetUpCharacters();
    /// A fallen character other than the player that did not end the level.
    virtual void OnOtherFell(Character::ICharacter*) {}
    /// The fall that ended the level (the player's or the last needed one).
    virtual void OnLastFall(Character::ICharacter*) {}
    void UpdateCondition();
    std::string LevelId() const;

    int _playerDrops = 0;
    std::string _templateСondition;
    int _maxPlayerDrop = -1;
    LevelManager* _levelManager = nullptr;
    std::vector<Character::ICharacter*> _placed;

private:
    int _dropListener = 0;
    bool _listening = false;
    uint64_t _fallColliderObject = 0;
};

}  // namespace Kerfuzz::Level

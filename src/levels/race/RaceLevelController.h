#pragma once
// A race: every character starts at its start position and runs to the finish line. The race ends at
// once when the player crosses (whatever its place), or when the level's passing count of other
// characters has crossed first. Crossings count only while the race runs, each character once.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "levels/BaseLevelController.h"
#include "levels/LevelPoint.h"

namespace Kerfuzz::Level {

class FinishLine;
class LevelManager;

class RaceLevelController final : public BaseLevelController {
public:
    KERFUZZ_COMPONENT_TYPE(RaceLevelController)

    Kerfuzz::Level::FinishLine* FinishLine = nullptr;
    /// One per character, in registry order.
    std::vector<LevelPoint> StartPositions;
    /// Seconds a race may run before it ends with whoever crossed (0: no limit), so a course nobody
    /// can finish still ends.
    float TimeOut = 300.0f;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;

    void Init() override;
    void StartGame() override;
    void FinishGame() override;

    /// The finish line.
    std::optional<glm::vec3> Goal() const override;

    /// A character crossed the finish line.
    void TryFinishPlayer(Character::ICharacter* character);

    bool IsGame() const { return _isGame; }
    int PlayerFinishes() const { return _playerFinishes; }
    int MaxPlayerPass() const { return _maxPlayerPass; }
    /// The condition line as shown: the localised template, a line feed, crossed / passing.
    std::string ConditionText() const;

private:
    void UpdateCondition();
    Engine::Routine RaceClock();

    bool _isGame = false;
    int _playerFinishes = 0;
    std::string _templateСondition;
    int _maxPlayerPass = -1;
    LevelManager* _levelManager = nullptr;
};

}  // namespace Kerfuzz::Level

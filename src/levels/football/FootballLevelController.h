#pragma once
// Football: the characters split into two coloured sides; a ball in a side's goal counts against that
// side. When the match clock (mm:ss on the condition line) runs out, the side that conceded fewer
// goals has finished; on a draw the condition line shows the sudden-death text and the next goal
// decides. The level ends once: goals after the end change nothing.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "levels/BaseLevelController.h"
#include "levels/LevelPoint.h"

class BotFootBallTeamGoals;

namespace Kerfuzz::Level {

class LevelManager;

class FootballLevelController final : public BaseLevelController {
public:
    KERFUZZ_COMPONENT_TYPE(FootballLevelController)

    std::vector<LevelPoint> StartPositionsLeft;
    std::vector<LevelPoint> StartPositionsRight;
    /// The two sides: 0 left, 1 right.
    std::vector<BotFootBallTeamGoals*> goals;
    /// Match length, seconds.
    int gameTime = 120;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;

    void Init() override;

    /// For the player: the ball its side plays, so that it is pushed on towards the other goal.
    std::optional<glm::vec3> Goal() const override;

    void OnLevelStarted();
    void OnCompleteLevel();
    /// The clock ran out, or a goal was scored in sudden death.
    void FinishGameTime();

    bool IsSuddenDeath() const { return _suddenDeath; }
    int SecondsLeft() const { return _secondsLeft; }
    /// The side `character` plays for (0 or 1), or -1.
    int SideOf(const Character::ICharacter* character) const;

private:
    Engine::Routine MatchClock();
    void ShowTime(int seconds);

    EventManager* _event_manager = nullptr;
    std::string _templateСondition;
    LevelManager* _levelManager = nullptr;
    std::vector<int> _suddenDeathListeners;
    int _secondsLeft = 0;
    bool _suddenDeath = false;
    bool _listening = false;
};

}  // namespace Kerfuzz::Level

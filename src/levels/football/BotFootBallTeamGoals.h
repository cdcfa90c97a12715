#pragma once
// One side of a football match, placed at the side's own goal. It colours its members, counts the
// goals scored against it and, while the match runs, sends each of its bots either back to defend
// (when the bot is farther up the pitch than its ball, less a margin) or on to its ball.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

class EventManager;
class RespawnZone;
namespace Engine {
class GameObject;
}
namespace Kerfuzz::Character {
class BotController;
class ICharacter;
}  // namespace Kerfuzz::Character

class BotFootBallTeamGoals final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(BotFootBallTeamGoals)

    /// A goal was scored against this side.
    Engine::UI::UIEvent<> OnGoal;
    int GoalsToMeCount() const { return _goalsToMe; }
    const std::vector<Kerfuzz::Character::ICharacter*>& Team() const { return _team; }

    /// This side's goal volume.
    RespawnZone* goalTrigger = nullptr;
    /// Even-numbered bots play `ball`, odd-numbered ones `ball2` (may be the same ball).
    Engine::GameObject* ball = nullptr;
    Engine::GameObject* ball2 = nullptr;
    /// Margin along the pitch (x) before a bot turns back to defend, units.
    float ballOffset = 0.0f;
    int teamNum = 0;
    glm::vec4 teamColor{1.0f};
    float ballDist = 0.0f;
    float botDist = 0.0f;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void OnDestroy() override;

    void AddTeamMember(Kerfuzz::Character::ICharacter* character);
    /// The match starts: goals count and the bots play.
    void Play();
    void ResetColorForTeam();
    void OnGoalToMe();

private:
    void BotStep();

    EventManager* _event_manager = nullptr;
    std::vector<Kerfuzz::Character::ICharacter*> _team;
    std::vector<uint64_t> _teamIds;
    std::vector<Kerfuzz::Character::BotController*> _bots;
    std::vector<uint64_t> _botIds;
    int _goalsToMe = 0;
    int _goalListener = 0;
    bool _playing = false;
};

/*
 * Runs one team's side of a football match: it colours the members, steers the bots among them and
 * counts the goals scored against the team. AddTeamMember fills the lists, and Play starts both
 * the goal listener and the per-frame BotStep. A goal travels from goalTrigger through OnGoalToMe
 * to this object's own OnGoal. This object's position serves as the team's goal in the steering.
 */
#include "levels/football/BotFootBallTeamGoals.h"

#include <cmath>

#include "characters/BotController.h"
#include "characters/CharacterSkinController.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "levels/RespawnZone.h"

KERFUZZ_COMPONENT(BotFootBallTeamGoals);

using Kerfuzz::Character::BotController;
using Kerfuzz::Character::CharacterSkinController;
using Kerfuzz::Character::ICharacter;

void BotFootBallTeamGoals::Inject(Engine::Container& c) { _event_manager = c.TryResolve<EventManager>(); }

void BotFootBallTeamGoals::Read(Engine::ComponentReader& r) {
    r.Ref("goalTrigger", goalTrigger);
    r.Ref("ball", ball);
    r.Ref("ball2", ball2);
    r.Field("ballOffset", ballOffset);
    r.Field("teamNum", teamNum);
    r.Field("teamColor", teamColor);
}

void BotFootBallTeamGoals::OnDestroy() {
    Engine::UpdateDispatcher::RemoveAll(this);
    // The listener's lambda holds `this`, so it has to leave the trigger before this object goes.
    if (_goalListener && goalTrigger) goalTrigger->OnGoal.RemoveListener(_goalListener);
    _goalListener = 0;
}

void BotFootBallTeamGoals::AddTeamMember(ICharacter* character) {
    if (!character) return;
    _team.push_back(character);
    // Ids run parallel to the pointers, index by index, so a destroyed member is noticed before
    // its pointer is used.
    _teamIds.push_back(character->gameObject().id());
    if (auto* skin = character->gameObject().GetComponentInChildren<CharacterSkinController>(true))
        skin->EnableColorMask(teamColor);
    // A member without a BotController gets the colour but is not steered.
    if (auto* bot = character->gameObject().GetComponent<BotController>()) {
        _bots.push_back(bot);
        _botIds.push_back(bot->gameObject().id());
    }
}

void BotFootBallTeamGoals::Play() {
    if (_playing) return;
    _playing = true;
    if (goalTrigger) _goalListener = goalTrigger->OnGoal.AddListener([this] { OnGoalToMe(); });
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { BotStep(); });
}

void BotFootBallTeamGoals::ResetColorForTeam() {
    for (size_t i = 0; i < _team.size(); ++i) {
        if (!Engine::World::Get().IsAlive(_teamIds[i])) continue;
        if (auto* skin = _team[i]->gameObject().GetComponentInChildren<CharacterSkinController>(true))
            skin->DisableColorMask();
    }
}

void BotFootBallTeamGoals::OnGoalToMe() {
    // Raised before OnGoal fires, so a listener that reads the count finds this goal included.
    ++_goalsToMe;
    Engine::Log::Info("{0}: goal against, {1} now", gameObject().name(), _goalsToMe);
    OnGoal.Invoke();
    if (_event_manager) _event_manager->Send(Game_PlaySound{.Name = std::string("goal_sound")});
}

void BotFootBallTeamGoals::BotStep() {
    const glm::vec3 own = transform().position();
    for (size_t i = 0; i < _bots.size(); ++i) {
        if (!Engine::World::Get().IsAlive(_botIds[i])) continue;
        BotController* bot = _bots[i];
        if (!bot->navMeshAgent()) break;
        // With two balls the bots split by index: 0, 2 and 4 go for `ball`, 1 and 3 for `ball2`.
        // With one ball they share it.
        Engine::GameObject* target = (i % 2 == 1 && ball2) ? ball2 : ball;
        if (!target) continue;
        botDist = std::abs(own.x - bot->transform().position().x);
        const glm::vec3 at = target->transform().position();
        ballDist = std::abs(own.x - at.x);
        // Distances run along x only. A bot farther out than the ball, less ballOffset, runs back
        // to its own goal, so it approaches the ball from its own side. With the goal at x 0, the
        // ball at 10 and an offset of 1, a bot at 9.5 turns back and one at 8 goes for the ball.
        if (botDist > ballDist - ballOffset) {
            bot->SetDestination(own);
            bot->SetAvoidancePriority(51);
        } else {
            bot->SetDestination(at);
            bot->SetAvoidancePriority(49);
        }
    }
}

/*
 * Deals the live characters out to two sides and runs the match from a one-second clock to a
 * result. Init places the characters and fills the teams; the level-start event then starts the
 * clock and sets the sides playing. The clock ends in FinishGameTime, which either records the
 * winning team or, on equal scores, hooks itself to the sides' goal events, so that the next goal
 * enters the same method again. Init, the clock and that method share the seconds left and the
 * sudden-death flag. OnDestroy undoes the event subscriptions and goal listeners.
 */
#include "levels/football/FootballLevelController.h"

#include <algorithm>

#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "levels/crown/CrownSoloLevelController.h"
#include "levels/football/BotFootBallTeamGoals.h"
#include "presentation/LevelUI.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(FootballLevelController);

using Character::ICharacter;
using Engine::Log;

void FootballLevelController::Inject(Engine::Container& c) {
    BaseLevelController::Inject(c);
    // Copies the pointer the base class holds, so the base Inject has to run first.
    _event_manager = _eventManager;
    _levelManager = &c.Resolve<LevelManager>();
}

void FootballLevelController::Read(Engine::ComponentReader& r) {
    BaseLevelController::Read(r);
    LevelPoint::ReadList(r, "StartPositionsLeft", StartPositionsLeft);
    LevelPoint::ReadList(r, "StartPositionsRight", StartPositionsRight);
    r.RefList("goals", goals);
    r.Field("gameTime", gameTime);
}

void FootballLevelController::Start() {
    BaseLevelController::Start();
    // The flag keeps a second Start from subscribing twice, and tells OnDestroy whether there is
    // anything to undo.
    if (_event_manager && !_listening) {
        _event_manager->Subscribe<Event::StartLevel>(this, &FootballLevelController::OnLevelStarted);
        _event_manager->Subscribe<Event::CompleteLevelEvent>(this, &FootballLevelController::OnCompleteLevel);
        _listening = true;
    }
}

void FootballLevelController::OnDestroy() {
    if (_event_manager && _listening) {
        _event_manager->Unsubscribe<Event::StartLevel>(this, &FootballLevelController::OnLevelStarted);
        _event_manager->Unsubscribe<Event::CompleteLevelEvent>(this, &FootballLevelController::OnCompleteLevel);
        _listening = false;
    }
    // Listener ids were stored in the order of goals, so id i belongs to goals[i]; reordering
    // goals during a match would break this pairing. The listeners capture this and must not
    // outlive the controller.
    for (size_t i = 0; i < _suddenDeathListeners.size() && i < goals.size(); ++i)
        if (goals[i]) goals[i]->OnGoal.RemoveListener(_suddenDeathListeners[i]);
    _suddenDeathListeners.clear();
}

void FootballLevelController::Init() {
    const std::string levelId = _levelManager ? _levelManager->CurLevel() : std::string();
    const CommonLevelInfo* info = _levelConfig ? _levelConfig->GetCommonInfo(levelId) : nullptr;
    _templateСondition = info ? info->TemplateCondition : std::string();
    if (LevelUI) LevelUI->SettingLocation(info ? info->DescShortRulse : std::string());
    if (goals.size() < 2 || !goals[0] || !goals[1]) {
        Log::Error("{0}: a football level needs its two sides!!!", gameObject().Path());
        // Leaves exactly two entries, possibly null, so goals[0] and goals[1] can be indexed below
        // and in FinishGameTime after a null check.
        goals.resize(2, nullptr);
    }

    std::vector<ICharacter*> characters;
    if (_charactersManager)
        for (const auto& entry : _charactersManager->GetActiveCharacters())
            if (entry->Char && Engine::World::Get().IsAlive(entry->ObjectId)) characters.push_back(entry->Char);
    const size_t capacity = StartPositionsLeft.size() + StartPositionsRight.size();
    if (characters.size() > capacity) {
        Log::Error("More characters than the map({0})", levelId);
        for (size_t i = capacity; i < characters.size(); ++i) characters[i]->SetActive(false);
        characters.resize(capacity);
    }
    // Half on the left, the rest on the right, each side within its own positions.
    const size_t n = characters.size();
    const size_t left = std::min(n / 2, StartPositionsLeft.size());
    // With 8 characters and 4 places on each side this gives 4 and 4. With 6 places left and 2
    // right, left is 4 and right is 2, so the last two characters are switched off although the
    // total capacity was enough.
    const size_t right = std::min(n - left, StartPositionsRight.size());
    const glm::vec3 direction = info ? info->CharactersSettings.StartDirection : CharactersSettings{}.StartDirection;
    for (size_t i = 0; i < n; ++i) {
        ICharacter* c = characters[i];
        if (i < left) {
            c->SetPosition(StartPositionsLeft[i].Position());
            c->SetDirection(direction);
            if (goals[0]) goals[0]->AddTeamMember(c);
        } else if (i - left < right) {
            c->SetPosition(StartPositionsRight[i - left].Position());
            c->SetDirection(-direction);
            if (goals[1]) goals[1]->AddTeamMember(c);
        } else {
            c->SetActive(false);  // no place left on either side
        }
    }

    _finishCharacters.clear();
    _isPlayerWin = false;
    _suddenDeath = false;
    // A negative gameTime counts as 0; the clock then goes to FinishGameTime without waiting.
    _secondsLeft = std::max(0, gameTime);
    ShowTime(_secondsLeft);
    SetUpComplete();
}

void FootballLevelController::ShowTime(int seconds) {
    if (LevelUI) LevelUI->UpdateСondition(CrownSoloLevelController::FormatTime(seconds));
}

void FootballLevelController::OnLevelStarted() {
    if (state() != State::Running) return;
    Engine::Routines::Start(this, MatchClock(), "FootballClock");
    for (BotFootBallTeamGoals* side : goals)
        if (side) side->Play();
}

Engine::Routine FootballLevelController::MatchClock() {
    while (_secondsLeft > 0) {
        // Counted down before the wait, so SecondsLeft() runs one ahead of the display: from 120
        // it reads 119 during the first second while 120 is still shown. The loop still waits 120
        // times.
        --_secondsLeft;
        co_await Engine::WaitForSeconds{1.0f};
        ShowTime(_secondsLeft);
    }
    FinishGameTime();
}

void FootballLevelController::FinishGameTime() {
    // A goal in sudden death after the level has ended (or before the clock ran out) decides nothing.
    if (state() != State::Running || _secondsLeft > 0) return;
    if (!goals[0] || !goals[1]) return;
    ShowTime(0);
    if (goals[0]->GoalsToMeCount() == goals[1]->GoalsToMeCount()) {
        // Scores still equal in sudden death: leave without adding the goal listeners a second
        // time.
        if (_suddenDeath) return;
        _suddenDeath = true;
        Log::Info("Football: a draw at the time-out, the next goal decides");
        if (LevelUI) LevelUI->UpdateСondition(Localization::LocalizationWrapper::GetLoc(_templateСondition));
        for (BotFootBallTeamGoals* side : goals)
            _suddenDeathListeners.push_back(side->OnGoal.AddListener([this] { FinishGameTime(); }));
        return;
    }
    // The counts are goals conceded, so the lower one wins: with 1 against goals[0] and 3 against
    // goals[1], goals[0] is the winner.
    BotFootBallTeamGoals* winner = goals[0]->GoalsToMeCount() < goals[1]->GoalsToMeCount() ? goals[0] : goals[1];
    for (ICharacter* c : winner->Team()) {
        _finishCharacters.push_back(c);
        if (IsPlayer(c)) _isPlayerWin = true;
    }
    // Comes after the finishers and the player's result are filled in, so both are in place when
    // the level ends.
    FinishGame();
}

void FootballLevelController::OnCompleteLevel() {
    for (BotFootBallTeamGoals* side : goals)
        if (side) side->ResetColorForTeam();
}

int FootballLevelController::SideOf(const ICharacter* character) const {
    for (size_t s = 0; s < goals.size(); ++s)
        if (goals[s] && std::find(goals[s]->Team().begin(), goals[s]->Team().end(), character) != goals[s]->Team().end())
            return static_cast<int>(s);
    return -1;
}

std::optional<glm::vec3> FootballLevelController::Goal() const {
    const int side = SideOf(_player);
    if (side < 0 || !goals[static_cast<size_t>(side)] || !goals[static_cast<size_t>(side)]->ball) return std::nullopt;
    const BotFootBallTeamGoals& own = *goals[static_cast<size_t>(side)];
    // Come at the ball from the own goal's side, a little behind it, so running on pushes it forward.
    const glm::vec3 ballAt = own.ball->transform().position();
    const glm::vec3 ownAt = own.transform().position();
    const glm::vec3 me = _player->gameObject().transform().position();
    // Sign of the x direction from the ball to the own goal. With the goal at x = -20 and the ball
    // at 3 it is -1. A player at 2 is 1 unit behind the ball and gets the ball itself; one at 5 is
    // in front of it and is sent to x = 1.5 first.
    const float towardOwn = ownAt.x > ballAt.x ? 1.0f : -1.0f;
    const bool behind = (me.x - ballAt.x) * towardOwn > 0.5f;
    return behind ? ballAt : ballAt + glm::vec3(towardOwn * 1.5f, 0.0f, 0.0f);
}

}  // namespace Kerfuzz::Level

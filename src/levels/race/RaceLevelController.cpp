/*
 * Places the living characters on the start points and counts line crossings until the race is
 * decided. Init comes first: it fixes the passing count, clears the last result and hands this
 * controller to the finish line, which reports back through TryFinishPlayer. StartGame then opens
 * the counting with _isGame and may start a clock. A crossing by the player, the last passing
 * place or the clock leads to FinishGame, which closes the counting again.
 */
#include "levels/race/RaceLevelController.h"

#include <algorithm>

#include "characters/BotController.h"
#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "levels/race/FinishLine.h"
#include "presentation/LevelUI.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Level {

KERFUZZ_COMPONENT(RaceLevelController);

using Engine::Log;

void RaceLevelController::Inject(Engine::Container& c) {
    BaseLevelController::Inject(c);
    _levelManager = &c.Resolve<LevelManager>();
}

void RaceLevelController::Read(Engine::ComponentReader& r) {
    BaseLevelController::Read(r);
    r.Ref("FinishLine", FinishLine);
    LevelPoint::ReadList(r, "StartPositions", StartPositions);
    r.Field("TimeOut", TimeOut);
}

void RaceLevelController::Init() {
    const std::string levelId = _levelManager ? _levelManager->CurLevel() : std::string();
    const CommonLevelInfo* info = _levelConfig ? _levelConfig->GetCommonInfo(levelId) : nullptr;
    _templateСondition = info ? info->TemplateCondition : std::string();
    if (LevelUI) LevelUI->SettingLocation(info ? info->DescShortRulse : std::string());

    // The index in this list picks the start point, so entries whose object is gone are left out
    // here and don't use up a place.
    std::vector<Character::ICharacter*> characters;
    if (_charactersManager)
        for (const auto& entry : _charactersManager->GetActiveCharacters())
            if (entry->Char && Engine::World::Get().IsAlive(entry->ObjectId)) characters.push_back(entry->Char);

    const SpecificLevelInfo* specific =
        _levelConfig && _gameManager ? _levelConfig->GetSpecificInfo(levelId, _gameManager->CurrentGameMode()) : nullptr;
    if (specific) {
        _maxPlayerPass = specific->CharactersPassing;
    } else {
        // Without the level's settings every placed character may qualify.
        Log::Error("Level {0} has no passing count for this game mode!!!", levelId);
        // With 12 characters and 10 start points this gives 10, since the two without a point are
        // switched off below.
        _maxPlayerPass = static_cast<int>(std::min(characters.size(), StartPositions.size()));
    }

    if (characters.size() > StartPositions.size()) {
        Log::Error("More characters than the map({0})", levelId);
        for (size_t i = StartPositions.size(); i < characters.size(); ++i) {
            characters[i]->SetActive(false);
            if (auto* bot = characters[i]->gameObject().GetComponent<Character::BotController>())
                bot->SetAvoidancePriority(Engine::Random::Range(0, 100));
        }
    }
    const glm::vec3 direction = info ? info->CharactersSettings.StartDirection : CharactersSettings{}.StartDirection;
    for (size_t i = 0; i < characters.size() && i < StartPositions.size(); ++i) {
        characters[i]->SetPosition(StartPositions[i].Position());
        characters[i]->SetDirection(direction);
    }

    // Crossings are matched by pointer, so one left from an earlier race would keep that character
    // from counting again.
    _finishCharacters.clear();
    _isPlayerWin = false;
    if (FinishLine)
        FinishLine->Setting(this);
    else
        Log::Error("{0}: the race has no FinishLine!!!", gameObject().Path());
    _playerFinishes = 0;
    // Both numbers must be set by now: with a passing count of 5 the line ends in "0/5".
    UpdateCondition();
    SetUpComplete();
}

std::optional<glm::vec3> RaceLevelController::Goal() const {
    if (!FinishLine) return std::nullopt;
    return FinishLine->transform().position();
}

std::string RaceLevelController::ConditionText() const {
    return Localization::LocalizationWrapper::GetLoc(_templateСondition) + "\n" + std::to_string(_playerFinishes) +
           "/" + std::to_string(_maxPlayerPass);
}

void RaceLevelController::UpdateCondition() {
    if (LevelUI) LevelUI->UpdateСondition(ConditionText());
}

void RaceLevelController::StartGame() {
    // A second call finds another state and so can't start a second clock.
    if (state() != State::SetUp) return;
    BaseLevelController::StartGame();
    _isGame = true;
    if (TimeOut > 0) Engine::Routines::Start(this, RaceClock(), "RaceClock");
}

Engine::Routine RaceLevelController::RaceClock() {
    co_await Engine::WaitForSeconds{TimeOut};
    // The race may have been decided during the wait; ending it again would run the base class's
    // finish twice.
    if (!_isGame) co_return;
    Log::Error("Race {0}: the time ran out with {1} of {2} across the line!!!",
               _levelManager ? _levelManager->CurLevel() : std::string(), _playerFinishes, _maxPlayerPass);
    // _isPlayerWin is left as Init set it, so running out of time is no win.
    FinishGame();
}

void RaceLevelController::FinishGame() {
    BaseLevelController::FinishGame();
    _isGame = false;
}

void RaceLevelController::TryFinishPlayer(Character::ICharacter* character) {
    if (!_isGame || !character) return;
    // One character can enter the trigger more than once, by turning back or with several
    // colliders.
    if (std::find(_finishCharacters.begin(), _finishCharacters.end(), character) != _finishCharacters.end()) return;
    ++_playerFinishes;
    UpdateCondition();
    _finishCharacters.push_back(character);
    // With a passing count of 3, two bots make it 2/3 and the player may still win as third. If a
    // third bot comes first, the race ends without a win and the player's later crossing is
    // dropped by the _isGame check.
    if (IsPlayer(character)) {
        _isPlayerWin = true;
        FinishGame();
    } else if (_playerFinishes >= _maxPlayerPass) {
        FinishGame();
    }
}

}  // namespace Kerfuzz::Level

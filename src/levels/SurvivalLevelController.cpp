/*
 * Runs a level that is decided by counting falls. Start hooks the fall collider and leaves it
 * switched off; SetUpCharacters then places the characters, works out how many falls end the level
 * and clears the round's results. From there each reported fall goes through OnCharacterDrop,
 * which refreshes the condition text and either carries on or finishes the game. The _listening
 * flag ties these together: it is set when the listener is added and cleared when it is removed.
 */
#include "levels/SurvivalLevelController.h"

#include <algorithm>

#include "characters/CharactersManager.h"
#include "characters/ICharacter.h"
#include "core/GameManager.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "levels/FallCollider.h"
#include "presentation/LevelUI.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Level {

using Engine::Log;

void SurvivalLevelController::Inject(Engine::Container& c) {
    BaseLevelController::Inject(c);
    _levelManager = &c.Resolve<LevelManager>();
}

void SurvivalLevelController::Read(Engine::ComponentReader& r) {
    BaseLevelController::Read(r);
    r.Ref("fallCollider", fallCollider);
    LevelPoint::ReadList(r, "startPositions", startPositions);
}

void SurvivalLevelController::Start() {
    BaseLevelController::Start();
    if (!fallCollider) {
        Log::Error("{0}: the level has no fallCollider!!!", gameObject().Path());
        return;
    }
    _dropListener = fallCollider->OnCharacterDrop.AddListener([this](Character::ICharacter* c) { OnCharacterDrop(c); });
    _listening = true;
    _fallColliderObject = fallCollider->gameObject().id();
    fallCollider->gameObject().SetActive(false);
}

void SurvivalLevelController::OnDestroy() {
    // An unloading scene may have freed the fall collider already: ask the world, not the collider.
    if (_listening && fallCollider && Engine::World::Get().IsAlive(_fallColliderObject) && !fallCollider->IsDestroyed())
        fallCollider->OnCharacterDrop.RemoveListener(_dropListener);
    _listening = false;
}

std::string SurvivalLevelController::LevelId() const { return _levelManager ? _levelManager->CurLevel() : std::string(); }

void SurvivalLevelController::SetUpCharacters() {
    const std::string levelId = LevelId();
    const CommonLevelInfo* info = _levelConfig ? _levelConfig->GetCommonInfo(levelId) : nullptr;
    // Kept as a member because the condition line is built again from it after every counted fall.
    _templateСondition = info ? info->TemplateCondition : std::string();
    if (LevelUI) LevelUI->SettingLocation(info ? info->DescShortRulse : std::string());

    std::vector<Character::ICharacter*> characters;
    if (_charactersManager)
        for (const auto& entry : _charactersManager->GetActiveCharacters())
            if (entry->Char && Engine::World::Get().IsAlive(entry->ObjectId)) characters.push_back(entry->Char);
    if (characters.size() > startPositions.size()) {
        Log::Error("More characters than the map({0})", levelId);
        // The surplus is switched off before the list is cut, since the cut drops the pointers to
        // it. After that, every index into characters is also valid in startPositions.
        for (size_t i = startPositions.size(); i < characters.size(); ++i) characters[i]->SetActive(false);
        characters.resize(startPositions.size());
    }
    // The falls needed are counted from the characters actually placed: counting the switched-off
    // surplus too would ask for falls that can never happen.
    const int n = static_cast<int>(characters.size());
    const SpecificLevelInfo* specific =
        _levelConfig && _gameManager ? _levelConfig->GetSpecificInfo(levelId, _gameManager->CurrentGameMode()) : nullptr;
    if (!specific) Log::Error("Level {0} has no passing count for this game mode!!!", levelId);
    const int passing = specific ? specific->CharactersPassing : n;
    // At least one fall: with no more characters than qualify, the first other to fall ends it.
    _maxPlayerDrop = std::max(1, n - passing);

    const glm::vec3 direction = info ? info->CharactersSettings.StartDirection : CharactersSettings{}.StartDirection;
    for (size_t i = 0; i < characters.size(); ++i) {
        characters[i]->SetPosition(startPositions[i].Position() + glm::vec3(0.0f, 0.25f, 0.0f));
        characters[i]->SetDirection(direction);
    }
    _placed = characters;
    _finishCharacters.clear();
    _isPlayerWin = false;
    _playerDrops = 0;
    UpdateCondition();
}

std::string SurvivalLevelController::ConditionText() const {
    return Localization::LocalizationWrapper::GetLoc(_templateСondition) + "\n" + std::to_string(_playerDrops) + "/" +
           std::to_string(_maxPlayerDrop);
}

void SurvivalLevelController::UpdateCondition() {
    if (LevelUI) LevelUI->UpdateСondition(ConditionText());
}

void SurvivalLevelController::OnCharacterDrop(Character::ICharacter* character) {
    // Falls outside the set-up and running states are ignored, and so are those reported after the
    // listener has been dropped.
    if (!character || !_listening || (state() != State::SetUp && state() != State::Running)) return;
    if (std::find(_finishCharacters.begin(), _finishCharacters.end(), character) != _finishCharacters.end()) return;
    ++_playerDrops;
    UpdateCondition();
    // The player's fall ends the level as a loss whatever the count. For the others, with 3 falls
    // needed, the first two go to OnOtherFell and return; the third enters the player as a
    // finisher and wins.
    if (IsPlayer(character)) {
        _isPlayerWin = false;
    } else if (_playerDrops < _maxPlayerDrop) {
        OnOtherFell(character);
        return;
    } else {
        if (_player) _finishCharacters.push_back(_player);
        _isPlayerWin = true;
    }
    FinishGame();
    // Later falls are not counted.
    if (fallCollider) fallCollider->OnCharacterDrop.RemoveListener(_dropListener);
    // Cleared together with the removal, so that OnDestroy does not remove the same listener a
    // second time.
    _listening = false;
    OnLastFall(character);
}

}  // namespace Kerfuzz::Level

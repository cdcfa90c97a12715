/*
 * Carries out scene changes as routines that load or unload one scene at a time and wait for each
 * step. Starting or ending a level first resets the loader flags and updates the level manager,
 * then starts a routine for the scenes concerned, whose paths come from the level config.
 * _activeScene records what is loaded, so LoadScene and UnloadScene return at once when there is
 * nothing to do. On the way back to the menu, LoadMainScene pauses until OnCloseResult sets the
 * flag they share.
 */
#include "core/GameManager.h"

#include <algorithm>

#include "characters/CharactersManager.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/LevelConfig.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/PhysicsSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/routines/Routines.h"
#include "monetisation/AdManager.h"
#include "monetisation/RateUsManager.h"

namespace Kerfuzz::Game {

using Engine::Log;

void GameManager::Inject(Engine::Container& c) {
    _levelManager = &c.Resolve<Level::LevelManager>();
    _eventManager = &c.Resolve<EventManager>();
    _levelConfig = &c.Resolve<Level::LevelConfig>();
    _charactersManager = &c.Resolve<Character::CharactersManager>();
    _adManager = &c.Resolve<Ad::AdManager>();
    _rateUsManager = &c.Resolve<RateUs::RateUsManager>();
}

void GameManager::Initialize() {
    LoaderReset();
    // The main scene is listed as loaded without a LoadScene call, because UnloadScene skips names
    // that aren't listed and the first LoadNextLevel has to unload it.
    _activeScene = {MAIN_SCENE};
    Engine::Loop::SetTargetFrameRate(60);
    Log::Info("GameManager initialized");
}

void GameManager::LoaderReset() {
    _isLevelLoad = false;
    _isMainLoad = false;
    _isLevelLoadComplete = false;
    // True means that no result is being waited for; LoadMainScene clears it when it needs the
    // wait.
    _isResultClose = true;
}

void GameManager::Run(Engine::Routine routine) { Engine::Routines::Start(this, std::move(routine), "GameManager"); }

bool GameManager::IsActive(const std::string& name) const {
    return std::find(_activeScene.begin(), _activeScene.end(), name) != _activeScene.end();
}

// An unknown id gives an empty path, which LoadMainScene takes to mean that there is no level
// scene to unload.
std::string GameManager::ScenePathOf(const std::string& levelId) const {
    const auto* info = _levelConfig->GetCommonInfo(levelId);
    if (!info) {
        Log::Error("Level '{0}' isn't in the level config!!!", levelId);
        return {};
    }
    return info->ScenePath;
}

void GameManager::StartSession() {
    if (_levelManager->IsSessionStart()) {
        Log::Error("The session has already started!!!");
        return;
    }
    LoaderReset();
    _charactersManager->ResetCharacter();
    _levelManager->StartSession();
    _charactersManager->SetMaxCountChar(_levelConfig->MaxCountChar);
    // CurLevel is asked only after the level manager has started its session, so the path belongs
    // to the new session.
    Run(LoadNextLevel(MAIN_SCENE, ScenePathOf(_levelManager->CurLevel())));
}

void GameManager::StartLevel(const std::string& levelId) {
    if (_levelManager->IsSessionStart()) {
        Log::Error("Game has already started!!!");
        return;
    }
    LoaderReset();
    _charactersManager->ResetCharacter();
    _levelManager->StartLevel(levelId);
    // The character limit depends on the current mode as well as the level, so SetGameMode has to
    // come before this call.
    if (const auto* specific = _levelConfig->GetSpecificInfo(levelId, _currentGameMode))
        _charactersManager->SetMaxCountChar(specific->MaxChar);
    else
        Log::Error("Level '{0}' has no entry for game mode {1}!!!", levelId, static_cast<int>(_currentGameMode));
    Run(LoadNextLevel(MAIN_SCENE, ScenePathOf(levelId)));
}

void GameManager::WinLevel() {
    LoaderReset();
    _levelManager->WinLevel();
    // The level manager has already recorded the win here, so LoadWinLevel decides from the
    // updated status and level ids.
    Run(LoadWinLevel());
}

void GameManager::LoseLevel() {
    LoaderReset();
    _levelManager->LoseLevel();
    Run(LoadMainScene());
}

void GameManager::RestartLastLevel() {
    if (!_levelManager->IsSessionStart()) return;
    LoaderReset();
    Run(LoadLastLevel(ScenePathOf(_levelManager->CurLevel())));
}

void GameManager::InfoWindowShow() { _eventManager->Send<Event::LevelReady>(); }

void GameManager::OnCloseResult() {
    _isResultClose = true;
    _eventManager->Send(UI::ChangeWindow{.Type = UI::MainSceneWindows::MainMenu});
}

// The name is taken by value because the routine can outlive the caller's string while it waits; a
// reference could dangle.
Engine::Routine GameManager::LoadScene(std::string name, bool, bool) {
    if (IsActive(name)) co_return;
    auto op = Engine::SceneManager::LoadSceneAsync(name);
    co_await Engine::WaitUntil{[p = op.get()] { return p->isDone; }};
    // Listed only when the load is done, so IsActive stays false for a scene that is still
    // loading.
    _activeScene.push_back(name);
}

Engine::Routine GameManager::UnloadScene(std::string name) {
    if (!IsActive(name)) co_return;
    if (auto op = Engine::SceneManager::UnloadSceneAsync(name))
        co_await Engine::WaitUntil{[p = op.get()] { return p->isDone; }};
    // A null operation also ends here, so the name leaves the list without any wait.
    std::erase(_activeScene, name);
}

Engine::Routine GameManager::LoadNextLevel(std::string prevScene, std::string nextScene) {
    co_await LoadScene(LOADING_SCENE);
    _charactersManager->UnactiveCharacters();
    const double t0 = Engine::Time::unscaledTimeAsDouble();
    // The finish scene is unloaded and loaded afresh for each level, while SCENE_CHAR stays if it
    // is already there, since LoadScene returns early for a listed scene.
    co_await UnloadScene(LEVEL_FINISH_SCENE);
    co_await UnloadScene(prevScene);
    // Gravity is saved and set to zero so that bodies of scenes loaded first don't fall while the
    // others are still coming in. It must be restored before LevelLoad is sent.
    const glm::vec3 gravity = Engine::PhysicsSettings::gravity();
    Engine::PhysicsSettings::SetGravity(glm::vec3(0.0f));
    co_await LoadScene(SCENE_CHAR);
    co_await LoadScene(LEVEL_FINISH_SCENE);
    co_await LoadScene(nextScene);
    if (Engine::Scene* scene = Engine::SceneManager::GetSceneByName(nextScene))
        Engine::SceneManager::SetActiveScene(scene);
    Engine::PhysicsSettings::SetGravity(gravity);
    // Counts from the moment the loading scene was up, not from the end of the loads: if they take
    // 3 seconds this waits 4 more, and if they take 9 it doesn't wait. Unscaled time keeps the
    // minimum independent of the time scale.
    co_await Engine::WaitUntil{[t0] { return Engine::Time::unscaledTimeAsDouble() >= t0 + MIN_LOADING_TIME; }};
    _isLevelLoad = true;
    _eventManager->Send<Event::LevelLoad>();
    co_await Engine::WaitForSeconds{0.5f};
    co_await UnloadScene(LOADING_SCENE);
    _adManager->TryShowInterstitial();
}

Engine::Routine GameManager::LoadWinLevel() {
    // Win or Lose means the whole session is over, so the way leads to the menu; with any other
    // status the session goes on to the next level.
    if (_levelManager->_statusSession == Level::LevelManager::StatusSession::Win ||
        _levelManager->_statusSession == Level::LevelManager::StatusSession::Lose) {
        co_await LoadMainScene();
    } else {
        co_await LoadNextLevel(ScenePathOf(_levelManager->LastLevel()), ScenePathOf(_levelManager->CurLevel()));
    }
}

Engine::Routine GameManager::LoadMainScene() {
    // Cleared before the first load, so a result closed while scenes are still changing is
    // remembered and the wait below passes at once.
    _isResultClose = false;
    co_await LoadScene(LOADING_SCENE);
    if (const std::string last = ScenePathOf(_levelManager->LastLevel()); !last.empty()) co_await UnloadScene(last);
    co_await LoadScene(MAIN_SCENE);
    co_await UnloadScene(LEVEL_FINISH_SCENE);
    co_await UnloadScene(SCENE_CHAR);
    _isMainLoad = true;
    co_await Engine::WaitUntil{[this] { return _isResultClose; }};
    // The loading scene goes in the background while the menu offers its ads.
    Engine::Routines::Start(this, UnloadScene(LOADING_SCENE), "GameManager");
    _adManager->TryShowInterstitial();
    co_await Engine::WaitForSeconds{0.2f};
    _eventManager->Send<OpenNoAdsPopUp>();
}

Engine::Routine GameManager::LoadLastLevel(std::string scene) {
    co_await LoadScene(LOADING_SCENE);
    // LoadNextLevel made the level's scene the active one, and that scene is about to be unloaded,
    // so the loading scene takes over first.
    if (Engine::Scene* loading = Engine::SceneManager::GetSceneByName(LOADING_SCENE))
        Engine::SceneManager::SetActiveScene(loading);
    const glm::vec3 gravity = Engine::PhysicsSettings::gravity();
    Engine::PhysicsSettings::SetGravity(glm::vec3(0.0f));
    co_await UnloadScene(scene);
    co_await Engine::WaitForSeconds{2.0f};
    co_await LoadScene(scene);
    Engine::PhysicsSettings::SetGravity(gravity);
    _isLevelLoad = true;
    _eventManager->Send<Event::LevelLoad>();
    co_await Engine::WaitForSeconds{1.0f};
    co_await UnloadScene(LOADING_SCENE);
}

}  // namespace Kerfuzz::Game

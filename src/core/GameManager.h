#pragma once
// Moves the game between its scenes: from the main menu into a session, from level to level, back
// into the same level after a resurrection, and back to the menu. Loads and unloads in a fixed order
// behind a loading scene, with gravity frozen while scenes change.
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "engine/routines/Routine.h"

class EventManager;
namespace Kerfuzz::Level { class LevelManager; class LevelConfig; }
namespace Kerfuzz::Character { class CharactersManager; }
namespace Kerfuzz::Ad { class AdManager; }
namespace Kerfuzz::RateUs { class RateUsManager; }

namespace Kerfuzz::Game {

class GameManager : public Engine::IInitializable {
public:
    using GameMode = Kerfuzz::Game::GameMode;

    static constexpr const char* MAIN_SCENE = "Main";
    static constexpr const char* LOADING_SCENE = "LoadingScene";
    static constexpr const char* SCENE_CHAR = "DevArena";
    static constexpr const char* LEVEL_FINISH_SCENE = "LevelFinishScene";
    /// The loading scene is shown at least this long (unscaled seconds).
    static constexpr float MIN_LOADING_TIME = 7.0f;

    void Inject(Engine::Container& c);
    void Initialize() override;

    bool IsLevelLoad() const { return _isLevelLoad; }
    bool IsMainLoad() const { return _isMainLoad; }
    bool IsLevelLoadComplete() const { return _isLevelLoadComplete; }
    void SetIsLevelLoadComplete(bool value) { _isLevelLoadComplete = value; }
    bool IsResultClose() const { return _isResultClose; }
    GameMode CurrentGameMode() const { return _currentGameMode; }

    void SetGameMode(GameMode mode) { _currentGameMode = mode; }
    void StartSession();
    void StartLevel(const std::string& levelId);
    void WinLevel();
    void LoseLevel();
    void RestartLastLevel();
    void InfoWindowShow();
    void OnCloseResult();
    void LoaderReset();

    /// The scenes this service loaded and has not unloaded, in loading order.
    const std::vector<std::string>& ActiveScenes() const { return _activeScene; }

    // Scene routines (each load or unload step waits for the nested routine).
    Engine::Routine LoadNextLevel(std::string prevScene, std::string nextScene);
    Engine::Routine LoadWinLevel();
    Engine::Routine LoadMainScene();
    Engine::Routine LoadLastLevel(std::string scene);
    Engine::Routine LoadScene(std::string name, bool isPhusics = false, bool async = true);
    Engine::Routine UnloadScene(std::string name);

private:
    std::string ScenePathOf(const std::string& levelId) const;
    void Run(Engine::Routine routine);
    bool IsActive(const std::string& name) const;

    bool _isLevelLoad = false;
    bool _isMainLoad = false;
    bool _isLevelLoadComplete = false;
    bool _isResultClose = true;
    GameMode _currentGameMode = GameMode::Series;
    std::vector<std::string> _activeScene;

    Level::LevelManager* _levelManager = nullptr;
    EventManager* _eventManager = nullptr;
    Level::LevelConfig* _levelConfig = nullptr;
    Character::CharactersManager* _charactersManager = nullptr;
    Ad::AdManager* _adManager = nullptr;
    RateUs::RateUsManager* _rateUsManager = nullptr;
};

}  // namespace Kerfuzz::Game

#pragma once
// What every level type shares: set the level up when the flow reports the scene loaded, count down
// once the player has read the level information, start, and at the end choose between the finish
// pause and the resurrection offer before reporting the level complete. Each level type sets itself
// up (Init) and decides when the level ends and who finished, then calls FinishGame.
//
// A level ends once: FinishGame, the completion and the reward hand-over run a single time per
// controller whatever is pressed, touched or scored twice.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/routines/Routines.h"

class EventManager;
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::Character {
class CharactersManager;
class ICharacter;
}  // namespace Kerfuzz::Character
namespace Kerfuzz::Resurrection {
class ResurrectionManager;
}
namespace Kerfuzz::UI {
class LevelUI;
}

namespace Kerfuzz::Level {

class LevelConfig;

class BaseLevelController : public Engine::Component {
public:
    /// Seconds between the finish message and CompleteLevelEvent.
    static constexpr float FINISH_PAUSE = 5.0f;
    /// Seconds between the finish message and the resurrection offer.
    static constexpr float RESURRECTION_PAUSE = 4.0f;

    enum class State { Loaded, SetUp, Running, Finished, Complete };

    /// The level's heads-up display.
    Kerfuzz::UI::LevelUI* LevelUI = nullptr;

    /// Without a HUD of its own the level gets the standard one (prefab "LevelHud"), in its own scene.
    static constexpr const char* HUD_PREFAB = "LevelHud";

    void Inject(Engine::Container& c) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Switches the session's active characters on and takes the player.
    void Start() override;
    void Read(Engine::ComponentReader& r) override;

    /// The level type's set-up, run on LevelLoad; must end by marking the level set up.
    virtual void Init() = 0;
    /// Sends StartLevel (once).
    virtual void StartGame();
    /// The level is over for the player: finish message, FinishLevel, then the finish pause or the
    /// resurrection offer. Only the first call counts.
    virtual void FinishGame();

    /// The resurrection was declined: the level's qualifiers are handed to the registry and the level
    /// completes at once.
    void CompliteLevel();
    void ResurrectionShow();
    void FinishApperat();
    void OnLevelLoad();
    void OnLevelReady();

    /// Where a player heads for in this level (a race's finish line), when the level has one place.
    virtual std::optional<glm::vec3> Goal() const { return std::nullopt; }
    /// Above 0: a player slows down within this distance of Goal and stands on it (0: runs on through).
    virtual float GoalBrakeDistance() const { return 0.0f; }

    State state() const { return _state; }
    bool IsPlayerWin() const { return _isPlayerWin; }
    const std::vector<Character::ICharacter*>& FinishCharacters() const { return _finishCharacters; }
    Character::ICharacter* Player() const { return _player; }

protected:
    /// The player (bots are everything else) — false for null.
    bool IsPlayer(const Character::ICharacter* character) const { return character && character == _player; }
    /// Marks the level set up in the game flow.
    void SetUpComplete();

    Character::ICharacter* _player = nullptr;
    std::vector<Character::ICharacter*> _finishCharacters;
    bool _isPlayerWin = false;

    EventManager* _eventManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    LevelConfig* _levelConfig = nullptr;
    Character::CharactersManager* _charactersManager = nullptr;
    Resurrection::ResurrectionManager* _resurrectionManager = nullptr;

private:
    Engine::Routine FinishPause();
    Engine::Routine ResurrectionPause();
    void Complete();

    State _state = State::Loaded;
    bool _subscribed = false;
};

}  // namespace Kerfuzz::Level

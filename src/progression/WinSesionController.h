#pragma once
// The celebration after the last level of a session is won: the win panel grows in, confetti flies,
// the character cheers on its stand, and then the game flow is told the level was won (once).
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

class EventManager;
namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine
namespace Kerfuzz::Character {
class CharacterMenuController;
}
namespace Kerfuzz::Game {
class GameManager;
}
namespace Kerfuzz::Level {
class LevelManager;
}
namespace Kerfuzz::Event {
struct CompleteLevelEvent;
}
namespace Kerfuzz::UI {
class ParticleBurst;
}

namespace Kerfuzz::WinSesion {

class WinSesionController final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(WinSesionController)

    /// Root of the celebration, hidden when not in use.
    Engine::GameObject* WinObject = nullptr;
    /// The character shown on the stand.
    Engine::GameObject* CharacterObject = nullptr;
    /// The showcase on that character: idle while the panel grows in, then the cheer.
    Kerfuzz::Character::CharacterMenuController* CharacterMenuController = nullptr;
    /// The stand under the character.
    Engine::GameObject* CharacterRack = nullptr;
    /// The panel announcing the win (grows in).
    Engine::Transform* WinPanel = nullptr;
    /// Hidden while the celebration plays.
    Engine::GameObject* FinishPanel = nullptr;
    Kerfuzz::UI::ParticleBurst* Particle = nullptr;
    /// A background piece moving between two positions.
    Engine::Transform* BackTrans = nullptr;
    Engine::Transform* DownPosBack = nullptr;
    Engine::Transform* UpPosBack = nullptr;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnCompleteLevel(const Event::CompleteLevelEvent& e);
    /// Plays the celebration (a new one replaces a running one).
    void Open();

    bool HandedOver() const { return _handedOver; }

private:

    Engine::Sequence _seq;
    bool _opened = false;
    bool _handedOver = false;
    bool _subscribed = false;
    EventManager* _eventManager = nullptr;
    Game::GameManager* _gameManager = nullptr;
    Level::LevelManager* _levelManager = nullptr;
};

}  // namespace Kerfuzz::WinSesion

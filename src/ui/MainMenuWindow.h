#pragma once
// The main menu: its play button starts a series session.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

class EventManager;
namespace Engine::UI {
class Button;
}
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::UI {

class MainMenuWindow : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(MainMenuWindow)

    Engine::UI::Button* PlayButton = nullptr;

    void Read(Engine::ComponentReader& r) override;
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Start() override;
    void OnPlayButton();

private:
    Game::GameManager* _gameManager = nullptr;
    EventManager* _event_manager = nullptr;
};

}  // namespace Kerfuzz::UI

#pragma once
// The level information window: the level's name, preview and rules while the level loads. Its close
// button appears once the level reports it is set up; closing it lets the level count down.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"

class EventManager;
namespace Engine::UI {
class Button;
class Image;
class LocalizedText;
}  // namespace Engine::UI
namespace Kerfuzz::Level {
class LevelManager;
class LevelConfig;
}  // namespace Kerfuzz::Level
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::UI {

class InfoLevelWindow final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(InfoLevelWindow)

    Engine::UI::LocalizedText* NameText = nullptr;
    Engine::UI::Image* IconLevel = nullptr;
    Engine::UI::LocalizedText* DescText = nullptr;
    Engine::UI::Button* CloseButton = nullptr;

    void Inject(Engine::Container& c) override;
    void Read(Engine::ComponentReader& r) override;
    /// Wires and hides the close button.
    void Awake() override;
    /// Opens with the current level's texts.
    void Start() override;

    /// Closes the window (once) and lets the level count down.
    void OnClose();
    /// The close button is on screen (the level is set up and the window still open).
    bool CanClose() const;

private:
    Engine::Routine WaitLevelLoad();

    bool _closed = false;
    Level::LevelManager* _levelManager = nullptr;
    Level::LevelConfig* _levelConfig = nullptr;
    Game::GameManager* _gameManager = nullptr;
    EventManager* _event_manager = nullptr;
};

}  // namespace Kerfuzz::UI

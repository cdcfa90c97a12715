/*
 * Declares a window that wires its button in Awake, requests music in Start and, on a press, sets
 * the game mode before starting the session.
 */
#pragma once
// The main menu: its play button starts a series session.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "ui/Window.h"

class EventManager;
namespace Engine::UI {
class Button;
}
namespace Kerfuzz::Game {
class GameManager;
}

namespace Kerfuzz::UI {

class MainMenuWindow : public Window {
public:
    KERFUZZ_COMPONENT_TYPE(MainMenuWindow)

    Engine::UI::Button* PlayButton = nullptr;

    MainSceneWindows Type() const override { return MainSceneWindows::MainMenu; }
    void Read(Engine::ComponentReader& r) override;
    void Awake() override;
    void Start() override;
    void OnPlayButton();

protected:
    void InjectWindow(Engine::Container& c) override;

private:
    // Set by InjectWindow and used unchecked on a press, so injection must come first.
    Game::GameManager* _gameManager = nullptr;
};

}  // namespace Kerfuzz::UI

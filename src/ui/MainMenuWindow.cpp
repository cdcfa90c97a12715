/*
 * Asks for the menu music when the window starts and launches a series session when play is
 * pressed. Awake connects the button to OnPlayButton, which needs the GameManager from
 * InjectWindow.
 */
#include "ui/MainMenuWindow.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(MainMenuWindow);

void MainMenuWindow::Read(Engine::ComponentReader& r) { r.Ref("PlayButton", PlayButton, true); }

void MainMenuWindow::InjectWindow(Engine::Container& c) { _gameManager = &c.Resolve<Game::GameManager>(); }

void MainMenuWindow::Awake() {
    if (!PlayButton) return;
    // Leaves a single listener, so one press starts one session.
    PlayButton->onClick.RemoveAllListeners();
    PlayButton->onClick.AddListener([this] { OnPlayButton(); });
}

void MainMenuWindow::Start() { _event_manager->Send(Game_PlayMusic{.Name = "menu"}); }

void MainMenuWindow::OnPlayButton() {
    _event_manager->Send(Game_PlaySound{.Name = std::string("tap")});
    // The mode is chosen before the session starts, so that the session begins as a series.
    _gameManager->SetGameMode(Game::GameMode::Series);
    _gameManager->StartSession();
}

}  // namespace Kerfuzz::UI

#include "app/Autopilot.h"

#include "characters/SandboxAutopilot.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/RandUtils.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "presentation/ResultWindow.h"
#include "progression/PlayerManager.h"

namespace Kerfuzz::App {

Autopilot::Autopilot(Engine::Container& container, Policy policy, int sessions)
    : container_(container), policy_(policy), sessions_(sessions) {
    stateSince_ = Engine::Time::unscaledTimeAsDouble();
}

void Autopilot::Tick() {
    auto& game = container_.Resolve<Game::GameManager>();
    auto& levels = container_.Resolve<Level::LevelManager>();
    const double now = Engine::Time::unscaledTimeAsDouble();
    auto enter = [&](State s) {
        state_ = s;
        stateSince_ = now;
    };
    switch (state_) {
        case State::Menu:
            if (Done()) return;
            if (levels.IsSessionStart()) {  // started elsewhere (--level): follow it
                infoClosed_ = false;
                enter(State::Loading);
                break;
            }
            if (now - stateSince_ >= policy_.pressPlayDelay && !levels.IsSessionStart()) {
                Engine::Log::Info("Autopilot: Play");
                game.SetGameMode(Game::GameMode::Series);
                game.StartSession();
                infoClosed_ = false;
                enter(State::Loading);
            }
            break;
        case State::Loading:
            if (game.IsLevelLoad() && !infoClosed_) {
                Engine::Log::Info("Autopilot: level '{0}' is up, closing its information", levels.CurLevel());
                game.InfoWindowShow();
                infoClosed_ = true;
                // A course with its own autopilot (the sandbox) is driven by it.
                for (Engine::GameObject* go : Engine::World::Get().AllObjects())
                    if (auto* pilot = go->GetComponent<Character::SandboxAutopilot>()) pilot->drive = true;
                enter(State::Playing);
            }
            break;
        case State::Playing:
            if (now - stateSince_ >= policy_.levelDuration) {
                const bool lose = Engine::Random::Value() < policy_.loseChance;
                if (lose) {
                    Engine::Log::Info("Autopilot: eliminated in '{0}'", levels.CurLevel());
                    game.LoseLevel();
                } else {
                    const int place = Utils::RandUtils::Range(0, 10);
                    container_.Resolve<Player::PlayerManager>().SetPlace(place);
                    Engine::Log::Info("Autopilot: qualified in '{0}' at place {1}", levels.CurLevel(), place + 1);
                    game.WinLevel();
                }
                infoClosed_ = false;
                enter(levels.IsSessionComplite() ? State::Result : State::Loading);
            }
            break;
        case State::Result:
            if (game.IsMainLoad() && !game.IsResultClose() && now - stateSince_ >= policy_.resultDelay) {
                // Through the window's own buttons, as a player: a doubling on offer is taken first.
                if (auto* result = UI::ResultWindow::Current()) {
                    if (result->PressDoubling()) Engine::Log::Info("Autopilot: doubling the session's reward");
                    if (!result->PressMainMenu()) break;
                } else {
                    game.OnCloseResult();
                }
                Engine::Log::Info("Autopilot: leaving the result window");
                ++sessionsCompleted_;
                enter(State::Menu);
            }
            break;
    }
}

}  // namespace Kerfuzz::App

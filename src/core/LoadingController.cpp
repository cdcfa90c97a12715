/*
 * Reads the session status once, in Start, and switches between two windows accordingly, hiding
 * the one that doesn't apply before showing the other.
 */
#include "core/LoadingController.h"

#include "core/EventManager.h"
#include "core/LevelManager.h"
#include "presentation/ResultWindow.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"

namespace Kerfuzz {

KERFUZZ_COMPONENT(LoadingController);

void LoadingController::Read(Engine::ComponentReader& r) {
    r.Ref("RouletteWindow", RouletteWindow, true);
    r.Ref("ResultWindow", ResultWindow, true);
}

void LoadingController::Inject(Engine::Container& c) {
    _levelManager = &c.Resolve<Level::LevelManager>();
    _event_manager = &c.Resolve<EventManager>();
}

void LoadingController::Start() {
    using Status = Level::LevelManager::StatusSession;
    const Status s = _levelManager->_statusSession;
    // NoStart counts as a level ahead too. After a win in the middle of a series the status is
    // still Progress, so the roulette appears again; only a settled session leads to the result.
    const bool levelAhead = s != Status::Lose && s != Status::Win;
    if (levelAhead) {
        if (ResultWindow) ResultWindow->SetActive(false);
        if (RouletteWindow) RouletteWindow->SetActive(true);
    } else {
        if (RouletteWindow) RouletteWindow->SetActive(false);
        if (!ResultWindow) return;
        if (auto* result = ResultWindow->GetComponent<UI::ResultWindow>())
            result->Open();
        else
            ResultWindow->SetActive(true);
    }
}

}  // namespace Kerfuzz

/*
 * Finds the slowest frame of each half second of unscaled time and writes its rate to the Text on
 * the same object. Enabling registers Step with the dispatcher and disabling removes it.
 */
#include "ui/FPSCounter.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/ui/Text.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(FPSCounter);

void FPSCounter::OnEnable() {
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::Update, this, [this] { Step(Engine::Time::unscaledDeltaTime()); });
}

void FPSCounter::OnDisable() { Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::Update, this); }

Engine::UI::Text* FPSCounter::Label() { return GetComponent<Engine::UI::Text>(); }

void FPSCounter::Step(float dt) {
    if (!(dt > 0)) return;  // a paused or first frame has no rate
    const float fps = 1.0f / dt;
    // Rounded down, so a rate of 59.9 is kept as 59.
    if (fps < static_cast<float>(_min)) _min = static_cast<int>(std::floor(fps));
    _countdown -= dt;
    // Checked after the minimum is updated, so the frame that ends a period still counts in it.
    if (_countdown < 0) {
        if (auto* text = Label()) text->text = std::to_string(_min);
        _countdown = 0.5f;
        _min = INT_MAX;
    }
}

}  // namespace Kerfuzz::UI

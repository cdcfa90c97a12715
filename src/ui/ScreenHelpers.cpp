/*
 * Keeps menu backgrounds and a scroll bar in step with the screen. On each fixed update the size
 * monitor compares the screen with the size it last saw and sends ChangeOrientationEvent on a
 * difference; the full-screen background hears the event and stretches itself again. The growing
 * shapes and the scroll bar take no part in this and start from OnEnable.
 */
#include "ui/ScreenHelpers.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/dispatch/UpdateDispatcher.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UI.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(MonitoringOrientation);
KERFUZZ_COMPONENT(BackIgnoreSafeArea);
KERFUZZ_COMPONENT(BackAnim);
KERFUZZ_COMPONENT(ScrollbarStartPosition);

void MonitoringOrientation::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

// The size is taken before the first Step, so enabling alone sends no event.
void MonitoringOrientation::OnEnable() {
    _resolution = Engine::UI::ScreenSize();
    Engine::UpdateDispatcher::Add(Engine::UpdatePhase::FixedUpdate, this, [this] { Step(); });
}

void MonitoringOrientation::OnDisable() { Engine::UpdateDispatcher::Remove(Engine::UpdatePhase::FixedUpdate, this); }

void MonitoringOrientation::Step() {
    const glm::vec2 size = Engine::UI::ScreenSize();
    if (size == _resolution) return;
    // Stored before sending, so going from 1920x1080 to 1280x720 sends one event and later steps
    // return early.
    _resolution = size;
    _eventManager->Send<Event::ChangeOrientationEvent>();
}

void BackIgnoreSafeArea::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void BackIgnoreSafeArea::OnEnable() {
    _eventManager->Subscribe<Event::ChangeOrientationEvent>(this, &BackIgnoreSafeArea::Fit);
    // A resize that came while this was disabled was not heard, so fit once now.
    Fit();
}

void BackIgnoreSafeArea::OnDisable() {
    _eventManager->Unsubscribe<Event::ChangeOrientationEvent>(this, &BackIgnoreSafeArea::Fit);
}

void BackIgnoreSafeArea::Fit() {
    if (!isActiveAndEnabled()) return;
    const glm::vec2 screen = Engine::UI::ScreenSize();
    Engine::UI::RectTransform::Of(gameObject()).CoverScreenRect({0, 0, screen.x, screen.y});
}

void BackAnim::Read(Engine::ComponentReader& r) {
    r.RefList("Objects", Objects);
    r.Field("MinTime", MinTime);
    r.Field("MaxTime", MaxTime);
    r.Field("MaxScale", MaxScale);
}

void BackAnim::OnEnable() {
    for (Engine::Transform* t : Objects) {
        if (!t) continue;
        t->SetLocalScale(glm::vec3(0.0f));
        Engine::Tween::Scale(*t, glm::vec3(MaxScale), Engine::Random::Range(MinTime, MaxTime))
            .SetEase(Engine::Ease::Linear)
            .SetLoops(-1, Engine::LoopType::Restart)
            .SetDelay(Engine::Random::Range(0.1f, 1.5f));
    }
}

void BackAnim::OnDisable() {
    // The loops do not end by themselves. They are killed by their target, and the next OnEnable
    // starts new ones from zero scale.
    for (Engine::Transform* t : Objects)
        if (t) Engine::Tweens::Kill(static_cast<const void*>(t), false);
}

void ScrollbarStartPosition::Read(Engine::ComponentReader& r) { r.Field("Position", Position); }

void ScrollbarStartPosition::OnEnable() {
    // A Position of 1.5 is set as 1; without a Scrollbar on this object nothing happens.
    if (auto* bar = GetComponent<Engine::UI::Scrollbar>()) bar->SetValue(std::clamp(Position, 0.0f, 1.0f));
}

}  // namespace Kerfuzz::UI

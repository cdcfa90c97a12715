/*
 * Ties an object's visibility to window events: each OnWindowChanged has its window's type looked
 * up in a list read from the scene, and the object is shown on a match and hidden otherwise. It
 * listens from Inject until OnDestroy, or until handling an event throws.
 */
#include "ui/ShowObjHelper.h"

#include <algorithm>
#include <exception>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(ShowObjHelper);

void ShowObjHelper::Read(Engine::ComponentReader& r) { r.Field("TypeWindowOpens", TypeWindowOpens); }

void ShowObjHelper::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _eventManager->Subscribe<UI::OnWindowChanged>(this, &ShowObjHelper::OnWindowChanged);
    gameObject().SetActive(false);
}

void ShowObjHelper::OnDestroy() { _eventManager->Unsubscribe<UI::OnWindowChanged>(this, &ShowObjHelper::OnWindowChanged); }

void ShowObjHelper::OnWindowChanged(UI::OnWindowChanged& e) {
    try {
        // The owner is checked by id before its object is touched. A dead owner or an event
        // without a window throws, and the catch below ends the subscription.
        if (!Engine::World::Get().IsAlive(id()) || !e.Window) throw std::runtime_error("the object is gone");
        const bool show = std::find(TypeWindowOpens.begin(), TypeWindowOpens.end(), e.Window->Type()) != TypeWindowOpens.end();
        gameObject().SetActive(show);
    } catch (const std::exception& ex) {
        Engine::Log::Warning("ShowObjHelper: {0}; it stops listening", ex.what());
        _eventManager->Unsubscribe<UI::OnWindowChanged>(this, &ShowObjHelper::OnWindowChanged);
    }
}

}  // namespace Kerfuzz::UI

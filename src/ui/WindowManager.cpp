#include "ui/WindowManager.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/Log.h"

namespace Kerfuzz::UI {

void WindowManager::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void WindowManager::Initialize() {
    _eventManager->Subscribe<ChangeWindow>(this, &WindowManager::OnChangeWindow);
    _current = MainSceneWindows::MainMenu;
    Engine::Log::Info("WindowManager initialized");
}

void WindowManager::OnChangeWindow(ChangeWindow& e) { _current = e.Type; }

}  // namespace Kerfuzz::UI

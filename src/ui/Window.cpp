/*
 * Runs a window's set-up in a fixed order: the bus and the manager are resolved first, so
 * InjectWindow can use them, and only then does the window register and hide.
 */
#include "ui/Window.h"

#include <exception>

#include "core/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "ui/WindowManager.h"

namespace Kerfuzz::UI {

void Window::Open() { gameObject().SetActive(true); }

void Window::Open(const std::any&) { Open(); }

void Window::Close() { gameObject().SetActive(false); }

void Window::Inject(Engine::Container& c) {
    _event_manager = &c.Resolve<EventManager>();
    _window_manager = &c.Resolve<WindowManager>();
    InjectWindow(c);
    OnInject();
}

std::string Window::Describe() const { return std::string(TypeName()) + " (" + gameObject().Path() + ")"; }

void Window::OnInject() {
    try {
        Register();
    } catch (const std::exception& e) {
        // A second live window of one id: the first stays registered, this one stays hidden.
        Engine::Log::Error("{0}", e.what());
    }
    // Reached after a failed registration too. Close is virtual, so a subclass's override runs
    // here, before the manager has opened the window even once.
    Close();
}

void Window::Register() { _window_manager->RegisterWindow(*this); }

}  // namespace Kerfuzz::UI

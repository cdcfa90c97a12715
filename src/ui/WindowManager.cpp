/*
 * Turns requests from the bus into window switches. WindowChanged looks the type up in the map and
 * passes the window to OpenWindow, which announces the switch; a miss is kept in _pending.
 * RegisterWindow only flags that the awaited window has come, and ServePending, run after a scene
 * load and on each tick, replays the request. Windows sit in slots that are checked for life on
 * each read, since the manager can outlive them.
 */
#include "ui/WindowManager.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/JsonFields.h"
#include "ui/Window.h"

namespace Kerfuzz::UI {

std::optional<std::string> WindowManager::Settings::HeaderOf(MainSceneWindows type) const {
    for (const auto& row : WindowsNames)
        if (row.Type == type) return row.Name;
    return std::nullopt;
}

// The World is asked about the id before the pointer is touched, because the pointer may dangle
// once the component is gone.
Window* WindowManager::Slot::Get() const {
    if (!window || !Engine::World::Get().IsAlive(id)) return nullptr;
    if (window->IsDestroyed() || window->gameObject().IsDestroyed()) return nullptr;
    return window;
}

void WindowManager::Slot::Set(Window* w) {
    window = w;
    id = w ? w->id() : 0;
}

// Covers a manager dropped without Dispose, as the callback captures `this`. Dispose zeroes the
// handle, so it is not removed twice.
WindowManager::~WindowManager() {
    if (_sceneLoadedCallback) Engine::SceneManager::RemoveCallback(_sceneLoadedCallback);
}

void WindowManager::Inject(Engine::Container& c) {
    _event_manager = &c.Resolve<EventManager>();
    _settings = &c.Resolve<Settings>();
}

void WindowManager::Initialize() {
    _event_manager->Subscribe<ChangeWindow>(this, &WindowManager::WindowChanged);
    _event_manager->Subscribe<GoPreviosWindow>(this, &WindowManager::OnGoPreviosWindow);
    // Windows register while their scene is being built; a kept request is served once it stands.
    _sceneLoadedCallback = Engine::SceneManager::AddSceneLoaded([this](Engine::Scene&) { ServePending(); });
    // Comes after the subscriptions, since the manager's own handler has to receive it.
    _event_manager->Send(ChangeWindow{.Type = _settings->MainWindow});
}

void WindowManager::Tick() { ServePending(); }

void WindowManager::Dispose() {
    _event_manager->Unsubscribe<ChangeWindow>(this, &WindowManager::WindowChanged);
    _event_manager->Unsubscribe<GoPreviosWindow>(this, &WindowManager::OnGoPreviosWindow);
    if (_sceneLoadedCallback) Engine::SceneManager::RemoveCallback(_sceneLoadedCallback);
    _sceneLoadedCallback = 0;
}

void WindowManager::RegisterWindow(Window& window) {
    auto it = _windows.find(window.Type());
    if (it != _windows.end()) {
        // The same window registering again is no error; its slot is just set anew.
        if (Window* stored = it->second.Get(); stored && stored != &window)
            throw std::runtime_error(
                fmt::format("Window {0} alredi registered as {1}", ToString(window.Type()), stored->Describe()));
        it->second.Set(&window);
    } else {
        _windows[window.Type()].Set(&window);
    }
    // Flagged, not opened: this call comes from inside Window::Inject, which closes the window
    // right after registering and would undo an opening made here.
    if (_pending && _pending->type == window.Type()) _pendingRegistered = true;
}

void WindowManager::ServePending() {
    if (!_pending || !_pendingRegistered) return;
    // Taken out first, because WindowChanged clears _pending. If the window has died since,
    // WindowChanged keeps the request again until another registration.
    Request request = std::move(*_pending);
    _pending.reset();
    _pendingRegistered = false;
    ChangeWindow e{.Type = request.type, .CanReopen = request.canReopen, .Param = std::move(request.param)};
    WindowChanged(e);
}

void WindowManager::WindowChanged(ChangeWindow& e) {
    // The newest request wins over one still waiting.
    _pending.reset();
    _pendingRegistered = false;
    Window* found = GetWindow(e.Type);
    if (!found) {
        Engine::Log::Warning("Window {0} not registered", ToString(e.Type));
        _pending = Request{e.Type, e.CanReopen, e.Param};
        return;
    }
    // Asking for the window already open does nothing unless CanReopen is set.
    if (found != ActiveWindow() || e.CanReopen) OpenWindow(found, e.Param);
}

void WindowManager::OpenWindow(Window* window, const std::any& param) {
    Window* active = ActiveWindow();
    if (active) _previos_window.Set(active);
    if (!window) return;
    if (active) active->Close();
    // Set before Open, so a request made inside Open finds this window active, closes it and files
    // it as the previous one.
    _activeWindow.Set(window);
    if (param.has_value())
        window->Open(param);
    else
        window->Open();
    // Open may have asked for another window itself; then that one was announced already.
    if (ActiveWindow() != window) return;
    _event_manager->Send(OnWindowChanged{.Window = window});
}

void WindowManager::OnGoPreviosWindow() {
    // Going back swaps the two slots: from Shop with MainMenu as previous it opens MainMenu and
    // files Shop, so a second go-back returns to Shop.
    if (Window* previous = _previos_window.Get()) OpenWindow(previous);
}

Window* WindowManager::ActiveWindow() const { return _activeWindow.Get(); }

Window* WindowManager::PreviosWindow() const { return _previos_window.Get(); }

Window* WindowManager::GetWindow(MainSceneWindows type) const {
    auto it = _windows.find(type);
    return it == _windows.end() ? nullptr : it->second.Get();
}

std::optional<MainSceneWindows> WindowManager::PendingWindow() const {
    if (!_pending) return std::nullopt;
    return _pending->type;
}

// nlohmann::json finds these overloads through the argument's namespace, so they have to stay in
// the one that holds the types.
void from_json(const nlohmann::json& j, WindowsTypeLables& row) {
    Engine::JsonReadField(j, "Type", row.Type);
    Engine::JsonReadField(j, "Name", row.Name);
}

void from_json(const nlohmann::json& j, WindowManager::Settings& settings) {
    Engine::JsonReadField(j, "MainWindow", settings.MainWindow);
    Engine::JsonReadField(j, "WindowsNames", settings.WindowsNames);
}

}  // namespace Kerfuzz::UI

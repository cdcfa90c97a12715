#pragma once
// Switches the main scene's windows: one window shown at a time, a single previous-window slot for
// going back, and the map of registered windows. Windows are switched only through the bus
// (ChangeWindow, GoPreviosWindow); the manager is the only one that opens and closes them.
//
// A request for a window that has not registered yet (the start-up request is sent before the main
// scene is loaded) is kept and served once that window registers, when its scene has been built.
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "ui/MainSceneWindows.h"

class EventManager;

namespace Kerfuzz::UI {

struct ChangeWindow;
class Window;

/// One row of the header table: the term key the top panel shows while `Type` is open.
struct WindowsTypeLables {
    MainSceneWindows Type = MainSceneWindows::None;
    std::string Name;
};

class WindowManager : public Engine::IInitializable, public Engine::ITickable, public Engine::IDisposable {
public:
    /// Editor-set window table.
    struct Settings {
        /// The window opened at start-up.
        MainSceneWindows MainWindow = MainSceneWindows::MainMenu;
        /// Header term key per window.
        std::vector<WindowsTypeLables> WindowsNames;

        /// The header key of `type`: the first matching row's Name, or none.
        std::optional<std::string> HeaderOf(MainSceneWindows type) const;
    };

    ~WindowManager() override;

    void Inject(Engine::Container& c);
    /// Subscribes to ChangeWindow and GoPreviosWindow, then asks for the main window.
    void Initialize() override;
    /// Serves a kept request whose window has registered since (windows made outside a scene load).
    void Tick() override;
    void Dispose() override;

    /// Adds the window to the map. A live window already there for its id: throws
    /// std::runtime_error "Window {0} alredi registered as {1}" and keeps the first; a destroyed
    /// one is replaced.
    void RegisterWindow(Window& window);
    /// Makes `window` the active window: the active one becomes the previous one (even when
    /// `window` is null), is closed, and `window` opens (with `param` when it has one).
    void OpenWindow(Window* window, const std::any& param = {});

    void WindowChanged(ChangeWindow& e);
    void OnGoPreviosWindow();

    /// The window shown now, or null (a destroyed window counts as none).
    Window* ActiveWindow() const;
    /// The window shown before, or null.
    Window* PreviosWindow() const;
    /// The live registered window of `type`, or null.
    Window* GetWindow(MainSceneWindows type) const;
    /// The id of a request still waiting for its window to register.
    std::optional<MainSceneWindows> PendingWindow() const;

private:
    // A window pointer with the component id that tells whether it is still alive.
    struct Slot {
        Window* window = nullptr;
        std::uint64_t id = 0;
        Window* Get() const;
        void Set(Window* w);
    };
    struct Request {
        MainSceneWindows type;
        bool canReopen;
        std::any param;
    };
    void ServePending();

    EventManager* _event_manager = nullptr;
    Settings* _settings = nullptr;
    Slot _previos_window;
    Slot _activeWindow;
    std::map<MainSceneWindows, Slot> _windows;
    std::optional<Request> _pending;
    bool _pendingRegistered = false;
    int _sceneLoadedCallback = 0;
};

void from_json(const nlohmann::json& j, WindowsTypeLables& row);
void from_json(const nlohmann::json& j, WindowManager::Settings& settings);

}  // namespace Kerfuzz::UI

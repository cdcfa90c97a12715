#pragma once
// Switches the main scene's windows. For now the window table and the open window id; the windows
// themselves arrive with the menus.
#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "ui/MainSceneWindows.h"

class EventManager;
namespace Kerfuzz::UI {
struct ChangeWindow;
}

namespace Kerfuzz::UI {

class WindowManager : public Engine::IInitializable {
public:
    /// Editor-set window table (filled in with the menus).
    struct Settings {};

    void Inject(Engine::Container& c);
    void Initialize() override;
    MainSceneWindows CurrentWindow() const { return _current; }

private:
    void OnChangeWindow(ChangeWindow& e);
    EventManager* _eventManager = nullptr;
    MainSceneWindows _current = MainSceneWindows::None;
};

inline void from_json(const nlohmann::json&, WindowManager::Settings&) {}

}  // namespace Kerfuzz::UI

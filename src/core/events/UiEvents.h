#pragma once
// Window switching (namespace Kerfuzz::UI).
#include <any>

#include "ui/MainSceneWindows.h"

namespace Kerfuzz::UI {

class Window;

/// Opens a window of the main scene.
struct ChangeWindow {
    MainSceneWindows Type = MainSceneWindows::None;
    bool CanReopen = false;
    std::any Param;
};
/// Goes back to the window shown before the current one.
struct GoPreviosWindow {};
/// The window manager switched windows.
struct OnWindowChanged {
    ::Kerfuzz::UI::Window* Window = nullptr;
};

}  // namespace Kerfuzz::UI

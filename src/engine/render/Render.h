#pragma once
// The render module's place in the frame loop. The app calls Install once at start-up:
//   headless  -> the null backend, no window; the scene code still runs every frame
//   windowed  -> an SDL window with a GL 3.3 core context and the GL backend
// Install adds a render hook (draw, overlays, show, pace to Loop::targetFrameRate()) and hands the
// window the events the input module takes (Input::Install pumps them).
#include "engine/render/Window.h"

namespace Engine::Render {

/// False (with an error logged) when a window was asked for and none could be opened.
bool Install(bool headless, const WindowSettings& settings = {});
/// Closes the window and goes back to headless; the loop's hooks are left to Loop::Reset().
void Shutdown();
/// The window, or null when headless.
Window* MainWindow();

}  // namespace Engine::Render

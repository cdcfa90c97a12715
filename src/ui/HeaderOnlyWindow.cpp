/*
 * Takes the window's id from scene data, so one class can serve several windows.
 */
#include "ui/HeaderOnlyWindow.h"

#include "engine/core/SceneLoader.h"

namespace Kerfuzz::UI {

KERFUZZ_COMPONENT(HeaderOnlyWindow);

void HeaderOnlyWindow::Read(Engine::ComponentReader& r) { r.Field("windowType", windowType); }

}  // namespace Kerfuzz::UI

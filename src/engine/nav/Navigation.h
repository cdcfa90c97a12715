#pragma once
// The navigation module's place in the frame loop: the crowd update once per frame in the service
// phase (agents' desired velocities, corners and link states are then fresh for the next frame's
// per-frame callbacks), and, in a window, the debug view toggled with F3: the mesh's polygons, the
// off-mesh links (arcs from start to end, the end marked) and each agent's path to its destination,
// drawn over the scene through the main camera.
//
//   Engine::Navigation::Install(windowed);   // after Render::Install, before UI::Install
//   Engine::Navigation::Shutdown();          // before Render::Shutdown (its GL objects go first)
namespace Engine::Navigation {

void Install(bool windowed);
/// Drops the mesh, the crowd and the debug view's GL objects.
void Shutdown();

/// The debug view (F3 toggles it while installed windowed).
bool DebugViewShown();
void ShowDebugView(bool show);

}  // namespace Engine::Navigation

#pragma once
// Back to a clean engine: scenes, objects, routines, update callbacks, tweens, loop hooks and clock.
// Tests and tools call it between runs; modules with state of their own (physics, input, UI, audio)
// have their own Shutdown or Reset on top.
namespace Engine {
void ResetRuntime();
}

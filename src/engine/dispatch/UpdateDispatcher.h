#pragma once
// Callbacks that objects register to run every frame, every physics step, or late in the frame.
// Registering and unregistering are safe while a dispatch runs: a callback added during a dispatch
// first runs on the next one; one removed during a dispatch is not called again.
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

enum class UpdatePhase : int32_t { Update = 0, FixedUpdate = 1, LateUpdate = 2 };

class UpdateDispatcher {
public:
    /// One callback per (phase, owner): registering again replaces the callback.
    static void Add(UpdatePhase phase, const void* owner, std::function<void()> callback);
    static bool Remove(UpdatePhase phase, const void* owner);
    static bool Contains(UpdatePhase phase, const void* owner);
    static void RemoveAll(const void* owner);
    static void Dispatch(UpdatePhase phase);
    static int Count(UpdatePhase phase);
    static void Clear();
};

}  // namespace Engine

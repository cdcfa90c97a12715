#pragma once
// The tween manager: plays every top-level tween once per frame (the loop's tweens phase) and finds
// tweens by id or target.
#include <memory>
#include <string_view>

#include "engine/tween/TweenCore.h"

namespace Engine {

class Tweens {
public:
    /// Adds the per-frame update to the frame loop's tweens hooks (once after each Loop::Reset).
    static void Install();
    /// Plays every tween by this frame's game or unscaled time (called by the hook).
    static void Update();

    /// Kills the top-level tweens with this id / target; returns how many. OnKill runs.
    static int Kill(std::string_view id, bool complete = false);
    static int Kill(const void* target, bool complete = false);
    static int Complete(std::string_view id, bool withCallbacks = false);
    static int Complete(const void* target, bool withCallbacks = false);
    // A string literal is an id, not a target address.
    static int Kill(const char* id, bool complete = false) { return Kill(std::string_view(id), complete); }
    static int Complete(const char* id, bool withCallbacks = false) {
        return Complete(std::string_view(id), withCallbacks);
    }
    /// A live top-level tween with this target is playing.
    static bool IsTweening(const void* target);
    /// Live top-level tweens (sequences count once).
    static int Count();
    /// Kills everything without callbacks (tests, shutdown).
    static void Clear();

    /// Takes a new tween into the play list (the Tween factories do this).
    static void Add(std::shared_ptr<detail::TweenCore> tween);
};

}  // namespace Engine

#pragma once
// The scheduler of timed routines: start, stop, stop by owner, kill by tag, and the per-frame step.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routines/Routine.h"

namespace Engine {

/// Identifies a started routine; 0 is "none".
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class Routines {
public:
    /// Runs `routine` at once until its first wait. `owner` (any object address) ends it when the owner goes:
    /// components end theirs automatically when destroyed or switched off.
    static RoutineId Start(const void* owner, Routine routine, std::string tag = {});
    /// Stops one routine (and the nested routines it awaits). Safe from inside any routine.
    static bool Stop(RoutineId id);
    static int StopAll(const void* owner);
    static int KillByTag(std::string_view tag);
    static bool IsRunning(RoutineId id);
    static int Count();

    /// Frame loop: resume every routine whose wait is over (during Update).
    static void Step();
    /// Frame loop: resume routines waiting for the end of the frame.
    static void StepEndOfFrame();
    /// Stops everything (tests, shutdown).
    static void Clear();
};

}  // namespace Engine

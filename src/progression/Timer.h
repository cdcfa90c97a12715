#pragma once
// A countdown towards a moment of the trusted time. Each frame it reports the seconds left (from
// the frame after the start on) and completes once when none are left.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/DateTime.h"
#include "engine/di/Container.h"
#include "engine/di/Factory.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Routines.h"

namespace Kerfuzz::TimeUtils {

class TimeManager;

class Timer {
public:
    /// Makes timers with their TimeManager filled in.
    class Factory : public Engine::Factory<Timer> {};

    /// Seconds left, every frame from the second step on (a last report of 0 or less before completion).
    std::function<void(float)> OnUpdateTime;
    std::function<void()> OnComplite;

    Timer() = default;
    /// A timer reading `timeManager` (without a container).
    explicit Timer(TimeManager& timeManager) : _timeManager(&timeManager) {}
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Inject(Engine::Container& container);

    /// Counts down to `endDateTime`; a countdown still running restarts towards the new end.
    /// An end already past completes at once, without a report.
    void StartTimer(const Engine::DateTime& endDateTime);
    /// Ends the countdown without completing it.
    void Stop();
    bool IsRunning() const { return Engine::Routines::IsRunning(_routine); }
    Engine::DateTime EndDateTime() const { return _endDateTime; }

private:
    Engine::Routine Countdown(std::shared_ptr<uint64_t> generation, uint64_t mine);
    float SecondsLeft() const;

    TimeManager* _timeManager = nullptr;
    Engine::DateTime _endDateTime;
    Engine::RoutineId _routine;
    // Bumped by every start, stop and by destruction: a countdown whose number is no longer current
    // stops before touching the timer, even when a callback restarted or destroyed it.
    std::shared_ptr<uint64_t> _generation = std::make_shared<uint64_t>(0);
};

}  // namespace Kerfuzz::TimeUtils

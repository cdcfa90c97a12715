/*
 * Runs a countdown as a coroutine that compares the end moment with the TimeManager's time on each
 * pass, so a change of that time shows in the seconds left. Starting and stopping bump a shared
 * number, and a coroutine holding an older number quits.
 */
#include "progression/Timer.h"

#include "engine/core/Log.h"
#include "progression/TimeManager.h"

namespace Kerfuzz::TimeUtils {

Timer::~Timer() { Stop(); }

void Timer::Inject(Engine::Container& container) { _timeManager = &container.Resolve<TimeManager>(); }

void Timer::StartTimer(const Engine::DateTime& endDateTime) {
    Stop();
    if (!_timeManager) {
        Engine::Log::Error("Timer has no TimeManager; make timers with Timer::Factory");
        return;
    }
    _endDateTime = endDateTime;
    const uint64_t mine = ++*_generation;
    _routine = Engine::Routines::Start(this, Countdown(_generation, mine), "Timer");
}

void Timer::Stop() {
    // The bump also ends a countdown that calls Stop from inside its own OnUpdateTime.
    ++*_generation;
    if (_routine) Engine::Routines::Stop(_routine);
    _routine = {};
}

float Timer::SecondsLeft() const {
    return static_cast<float>((_endDateTime - _timeManager->GetDateTime()).TotalSeconds());
}

Engine::Routine Timer::Countdown(std::shared_ptr<uint64_t> generation, uint64_t mine) {
    for (bool first = true;; first = false) {
        const float left = SecondsLeft();
        if (!first && OnUpdateTime) {
            OnUpdateTime(left);
            // The callback may have destroyed the timer, so this check reads the coroutine's own
            // parameters and no member.
            if (*generation != mine) co_return;
        }
        if (left > 0) {
            co_await Engine::NextFrame();
            if (*generation != mine) co_return;
            continue;
        }
        // Cleared before the callback, which may start this timer again and store a new routine
        // id.
        _routine = {};
        ++*generation;  // completed: a later Stop has nothing to end
        if (OnComplite) {
            const auto complete = OnComplite;  // the callback may replace it
            complete();
        }
        co_return;
    }
}

}  // namespace Kerfuzz::TimeUtils

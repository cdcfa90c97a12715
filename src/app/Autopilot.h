#pragma once
// Plays the game as a person would, for headless runs: presses Play, closes the level information,
// leaves the result window. Until the level rules exist it also settles each level's outcome the way
// the elimination screen would (a place, then a win or a loss).
#include <functional>

#include "engine/di/Container.h"

namespace Kerfuzz::App {

class Autopilot {
public:
    struct Policy {
        float pressPlayDelay = 1.0f;   ///< seconds in the menu before pressing Play
        float levelDuration = 20.0f;   ///< game seconds a level lasts when nothing else ends it
        float loseChance = 0.25f;      ///< chance the player is eliminated in a level
        float resultDelay = 2.0f;      ///< seconds on the result window
    };

    Autopilot(Engine::Container& container, Policy policy, int sessions);
    /// Called once per frame.
    void Tick();
    int SessionsCompleted() const { return sessionsCompleted_; }
    bool Done() const { return sessionsCompleted_ >= sessions_; }

private:
    enum class State { Menu, Loading, Playing, Result };
    Engine::Container& container_;
    Policy policy_;
    int sessions_;
    int sessionsCompleted_ = 0;
    State state_ = State::Menu;
    double stateSince_ = 0;
    bool infoClosed_ = false;
};

}  // namespace Kerfuzz::App

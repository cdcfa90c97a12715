#pragma once
// Plays the game as a person would, for unattended runs: presses Play, closes the level information
// once the level is set up, steers the player's character to the level's goal through the player's own
// input path (stick axes and the jump key, seen through the camera, along a navigation path), answers
// the resurrection offer and leaves the result window. It never decides an outcome: the level's rules
// do. `skill` 0..1 sets how well it plays: 0 stands still; lower skills push the stick less far, wander
// off the line, look again at the path less often and time jumps worse.
#include <glm/glm.hpp>
#include <vector>

#include "engine/di/Container.h"
#include "engine/nav/NavMesh.h"

class EventManager;

namespace Kerfuzz::App {

class Autopilot {
public:
    struct Policy {
        float pressPlayDelay = 1.0f;  ///< seconds in the menu before pressing Play
        float resultDelay = 2.0f;     ///< seconds on the result window
        float skill = 0.7f;           ///< 0..1
        bool resurrect = true;        ///< accept a resurrection offer when one can be paid
    };

    Autopilot(Engine::Container& container, Policy policy, int sessions);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    /// Called once per frame, after the frame ran.
    void Tick();
    int SessionsCompleted() const { return sessionsCompleted_; }
    bool Done() const { return sessionsCompleted_ >= sessions_; }
    /// The stick the autopilot holds now (x right, y forward), for tests.
    glm::vec2 Stick() const { return stick_; }

    void OnStartLevel();
    void OnFinishLevel();
    void OnLevelLoad();

private:
    enum class State { Menu, Session, Result };
    void PressPlay();
    void InLevel(double now);
    void Steer(double now);
    void HoldStick(glm::vec2 stick);
    void ReleaseInput();
    void AnswerOffer(double now);

    Engine::Container& container_;
    EventManager* bus_ = nullptr;
    Policy policy_;
    int sessions_;
    int sessionsCompleted_ = 0;
    State state_ = State::Menu;
    double stateSince_ = 0;
    bool running_ = false;        // between StartLevel and FinishLevel
    bool infoClosed_ = false;     // the level information of this load was closed
    bool offerAnswered_ = false;
    bool doublingPressed_ = false;  // the result window's doubling was asked for (once, as a person would)
    double offerSeenAt_ = -1;
    // Steering.
    Engine::NavMeshPath path_;
    double nextPathAt_ = 0;
    float headingNoise_ = 0;      // radians
    glm::vec2 stick_{0.0f};
    bool jumpHeld_ = false;
    double lastJumpAt_ = -10;
    glm::vec3 lastPos_{0.0f};
    glm::vec3 lastGoal_{0.0f};
    double stuckSince_ = -1;
};

}  // namespace Kerfuzz::App

#pragma once
// Drives the player's character round the sandbox course for unattended runs: steers towards each way
// point in turn through the player's own input path (axis overrides and the jump key, seen through the
// camera like a person would), jumps where a way point says so, and puts the character back at the
// last way point reached when it falls off or gets stuck. In a scene without a level controller it also
// starts the level once the level has loaded.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class EventManager;

namespace Kerfuzz::Character {

class CharacterPlayer;
class FollowCamera;

class SandboxAutopilot final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(SandboxAutopilot)

    struct WayPoint {
        glm::vec3 position{0.0f};
        /// Jump on reaching it (the edge of a gap).
        bool jump = false;
    };
    std::vector<WayPoint> wayPoints;
    /// Horizontal distance that counts as reaching a way point.
    float arriveRadius = 1.0f;
    /// Below this height the character has fallen off the course.
    float respawnBelow = -5.0f;
    /// Seconds without reaching the next way point before the character is put back.
    float stuckTime = 12.0f;
    /// Drive the player's character; off, the component only starts the level.
    bool drive = true;
    /// Steer through the input axes (the player control's path); off: write the movement directly.
    bool useInput = true;
    /// Send StartLevel one frame after LevelLoad (the sandbox has no level controller).
    bool startLevel = true;

    /// Found in the loaded scenes when not set.
    CharacterPlayer* player = nullptr;
    FollowCamera* cameraController = nullptr;

    int laps() const { return _laps; }
    int wayPointsReached() const { return _reached; }
    int respawns() const { return _respawns; }
    int currentWayPoint() const { return _next; }

    void Inject(Engine::Container& c) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Read(Engine::ComponentReader& r) override;

    void OnLevelLoad();
    void OnStartLevel() { _running = true; }

private:
    void Respawn();
    /// Stick vector that moves along `worldDirection` as the player control turns sticks into directions.
    glm::vec2 StickFor(const glm::vec3& worldDirection) const;
    void Steer(const glm::vec3& direction);

    EventManager* _eventManager = nullptr;
    bool _running = false;
    int64_t _startLevelFrame = -1;
    int _next = 0;
    int _lastReached = -1;
    int _laps = 0;
    int _reached = 0;
    int _respawns = 0;
    float _progressTime = 0;
    bool _jumpHeld = false;
};

}  // namespace Kerfuzz::Character

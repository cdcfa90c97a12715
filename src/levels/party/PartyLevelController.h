#pragma once
// A party arena: from the start, obstacles of random kinds are sent one after another along a path
// across the arena, the pause between two read from a difficulty curve of the time since the start.
// Obstacles that reach the end wait in a pool per kind for reuse. Bots keep clear of what comes at
// them; whoever falls off lands in the fall collider and is out (see SurvivalLevelController).
#include <map>
#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"
#include "levels/SurvivalLevelController.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Kerfuzz::Level {

class PartyObstacle;

class PartyLevelController final : public SurvivalLevelController {
public:
    KERFUZZ_COMPONENT_TYPE(PartyLevelController)

    /// The shortest pause between two obstacles, seconds: a curve at or below zero never floods the
    /// arena with an obstacle every frame.
    static constexpr float MIN_SPAWN_PAUSE = 0.25f;
    /// Seconds between two looks of the bots at what comes at them.
    static constexpr float DODGE_PERIOD = 0.25f;

    /// The obstacles' path, first to last (positions and rotations).
    std::vector<Engine::Transform*> wayPoints;
    /// Obstacle templates (inactive objects of the scene); a kind is an index here.
    std::vector<Engine::GameObject*> obstaclePrefabs;
    Engine::Transform* obstacleParrent = nullptr;
    /// Pause before the next obstacle, in tenths of a second, for the seconds since the start.
    Engine::AnimationCurve spawnTimeDifficly;

    void Read(Engine::ComponentReader& r) override;
    void Start() override;
    void OnDestroy() override;
    void Init() override;

    void OnLevelStarted();
    /// An idle obstacle of kind `type` switched on, or a new copy of its template.
    PartyObstacle* GetFromPool(int type);
    /// Switches the obstacle off and keeps it for the next spawn of its kind.
    void ReturnToPool(PartyObstacle* obstacle, int type);

    /// The pause after an obstacle sent at `levelTime` seconds, in seconds (never below MIN_SPAWN_PAUSE).
    float SpawnPause(float levelTime) const;
    float LevelTime() const { return _level_time; }
    /// Copies made of each kind so far, and idle ones waiting.
    int CopiesOf(int type) const;
    int PooledOf(int type) const;
    /// Game times at which obstacles were sent.
    const std::vector<double>& SpawnTimes() const { return _spawnTimes; }

    /// A spot of the arena out of the way of the obstacles, as near `from` as that allows.
    glm::vec3 SafeSpot(const glm::vec3& from) const;
    /// Whether `at` lies in the way of an obstacle within the next moments.
    bool InDanger(const glm::vec3& at) const;
    std::optional<glm::vec3> Goal() const override;
    /// The player stands where it is safe (not taken for stuck), slowing down on the way there.
    float GoalBrakeDistance() const override { return 1.2f; }

protected:
    void OnOtherFell(Character::ICharacter* character) override;
    void OnLastFall(Character::ICharacter* character) override;

private:
    Engine::Routine SpawnObstacles();
    void Dodge();

    float _level_time = 0.0f;
    std::map<int, std::vector<PartyObstacle*>> _obstacles_pool;
    std::map<int, int> _copies;
    std::vector<PartyObstacle*> _all;
    std::vector<double> _spawnTimes;
    bool _startSubscribed = false;
    float _dodgeClock = 0.0f;
};

}  // namespace Kerfuzz::Level

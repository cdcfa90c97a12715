#pragma once
// A fruit cannon: from the level's start it sweeps about an axis between two yaw limits and, at random
// intervals, fires a fruit that knocks characters over. Fruits that fall into a drop trigger are
// switched off and pooled for reuse by any cannon. Fired fruits belong to the cannon's scene and go
// with it.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"
#include "levels/CannonSettings.h"

class EventManager;
class CannonFruit;
struct FruitDropEvent;

namespace Engine {
class Transform;
}

class Cannon final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(Cannon)
    using Settings = CannonSettings;

    /// Axis of the sweep, in the cannon's own axes.
    glm::vec3 rotateVector{0.0f, 1.0f, 0.0f};
    /// Yaw limits in degrees (rotation about the world vertical); both are brought into [0, 360) at start.
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    /// Sweep step per frame: rotateSpeed radians, i.e. rotateSpeed × 57.29578 degrees.
    float rotateSpeed = 1.0f;
    /// Where fruits appear; they fly along its forward axis.
    Engine::Transform* fruitSpawnPoint = nullptr;
    /// Speed given to a fired fruit, units per second.
    float force = 10.0f;
    /// Seconds between shots, drawn uniformly (both ends included).
    float minSpawnPeriod = 3.0f;
    float maxSpawnPeriod = 10.0f;

    static constexpr float kRadToDeg = 57.29578f;

    /// A fruit at the spawn point: the first pooled one, or a new copy of a random template.
    /// Null (with an error) when there is no template to copy.
    CannonFruit* GetFruitfromPool();
    /// Switches the fruit off and appends it to the shared pool.
    void ReturnFruitToPool(CannonFruit& fruit);

    void OnLevelStarted();
    void OnFruitDrop(FruitDropEvent& e);

    /// Fruits this cannon fired that are still out.
    const std::vector<CannonFruit*>& fruits() const { return _fruits; }
    /// Idle fruits shared by all cannons.
    static const std::vector<CannonFruit*>& Pool() { return _fruits_pool; }
    /// Whether the sweep currently heads for maxAngle.
    bool SweepingForward() const { return _forward; }
    /// The cannon's yaw in [0, 360).
    float Yaw() const;

    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnDestroy() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    friend class CannonFruit;
    static void ForgetFruit(CannonFruit& fruit);  // a fruit is being destroyed

    Engine::Routine Sweep();
    Engine::Routine Shoot();
    bool Reached(float limit) const;
    void Turn(float sign, float limit);

    const Settings* _settings = nullptr;
    EventManager* _event_manager = nullptr;
    std::vector<CannonFruit*> _fruits;
    bool _subscribed = false;
    bool _started = false;      // the level started: sweeping and shooting
    bool _forward = true;
    bool _passedLimit = false;  // the last step went past the limit it was heading for

    static inline std::vector<CannonFruit*> _fruits_pool;
};

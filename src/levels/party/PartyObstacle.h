#pragma once
// One obstacle of a party arena: sent from the first way point of the arena's path to the last,
// moving and turning at its own speeds, then handed back to the controller's pool of its kind.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Kerfuzz::Level {

class PartyLevelController;

class PartyObstacle final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(PartyObstacle)

    /// Units per second along the path.
    float moveSpeed = 2.0f;
    /// Degrees per second towards the way point's rotation.
    float rotateSpeed = 50.0f;

    /// Starts a run along `wayPoints` from the first; `controller` takes it back at the end.
    void Init(int type, const std::vector<Engine::Transform*>& wayPoints, PartyLevelController* controller);
    /// One frame of travel (registered with the update dispatcher while it travels).
    void Travel(float deltaTime);

    bool Travelling() const { return _travelling; }
    int Type() const { return _type; }
    int WayPointNum() const { return _way_point_num; }
    /// Where it is, and where it moves per second now (zero once arrived).
    glm::vec3 Position() const { return _position; }
    glm::vec3 Velocity() const;

    void OnDisable() override;
    void OnDestroy() override;
    void Read(Engine::ComponentReader& r) override;

private:
    void Stop();
    void Apply();

    const std::vector<Engine::Transform*>* _way_points = nullptr;
    int _way_point_num = 0;
    int _type = 0;
    PartyLevelController* _controller = nullptr;
    Engine::Rigidbody* _body = nullptr;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1, 0, 0, 0};
    bool _travelling = false;
};

}  // namespace Kerfuzz::Level

#pragma once
// Spins a rigid body steadily about an axis, one physics move per physics step.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Rigidbody;
}

namespace Kerfuzz::Level::Move {

class RotationObject final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RotationObject)

    /// Axis of the spin in the body's own axes (kept normalised).
    const glm::vec3& VectorRotation() const { return _vectorRotation; }
    void SetVectorRotation(const glm::vec3& axis);
    float Speed = 0.0f;             ///< degrees per second
    float TimeExpectations = 0.0f;  ///< delay before spinning starts, seconds

    void OnEnable() override;
    void OnDisable() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    void StartSpinning();
    void Spin();

    glm::vec3 _vectorRotation{0.0f, 1.0f, 0.0f};
    Engine::Rigidbody* _rigidbody = nullptr;
};

}  // namespace Kerfuzz::Level::Move

#pragma once
// Swings its object (or its rigid body) between two orientations for as long as it is enabled.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Rigidbody;
}

namespace Kerfuzz::Level::Move {

class RotationAngleObject final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(RotationAngleObject)

    glm::vec3 StartAngle{0.0f};  ///< Euler degrees
    glm::vec3 EndAngle{0.0f};    ///< Euler degrees
    Engine::Ease EaseFunc = Engine::Ease::Unset;
    Engine::RotateMode RotateMode = Engine::RotateMode::Fast;
    float TimeRotation = 1.0f;      ///< seconds of each one-way turn
    float TimeExpectations = 0.0f;  ///< delay before the first turn; 0 or less starts at once
    /// Turn the rigid body (a physics move) instead of the transform.
    bool UsePhysics = false;

    /// Builds the endless swing (replacing a running one).
    void CreateAnim();
    const Engine::Sequence& sequence() const { return _seq; }

    void OnEnable() override;
    void OnDisable() override;
    void Read(Engine::ComponentReader& reader) override;

private:
    Engine::Sequence _seq;
    Engine::Sequence _start;
    Engine::Rigidbody* _rigidbody = nullptr;
};

}  // namespace Kerfuzz::Level::Move

#pragma once
// A camera that follows a target at a fixed local offset, never lower than a floor height (the
// elimination screen's view of a dropping character).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Transform;
}

namespace Kerfuzz::UI {

class FinishMoveCamera final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(FinishMoveCamera)

    /// The transform followed.
    Engine::Transform* Tartget = nullptr;
    /// Offset from the target, local space.
    glm::vec3 Distance{0.0f, 2.0f, -4.0f};
    /// Lowest camera height, local space.
    float DownPointY = 0.0f;

    /// Takes the camera on the same object (adding one when there is none).
    void Awake() override;
    void LateUpdate() override;
    void Read(Engine::ComponentReader& r) override;

private:
    Engine::Transform* _cameraTrans = nullptr;
};

}  // namespace Kerfuzz::UI

#pragma once
// The third-person user control: turns input into a control state (move direction, look target,
// crouch, jump) for a third-person character. This base reads the keyboard; derived controls feed
// it from other sources.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class Transform;
}

namespace Kerfuzz::Character {

class ThirdPersonUserControl : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(ThirdPersonUserControl)

    /// What the character is asked to do this frame.
    struct State {
        glm::vec3 move{0.0f};     ///< world direction, length 0, 0.5 or 1
        glm::vec3 lookPos{0.0f};  ///< world point to look at
        bool crouch = false;
        bool jump = false;
    };

    /// Walking is the normal pace and running the modifier (else the other way round).
    bool walkByDefault = false;
    bool canCrouch = true;
    bool canJump = true;
    /// The camera whose rotation makes the input camera-relative; none: world axes.
    Engine::Transform* cam = nullptr;
    State state;

    void Update() override;
    void Read(Engine::ComponentReader& r) override;

protected:
    /// Fills `state` from axes in camera space and the three switches.
    void Apply(float horizontal, float vertical, bool crouch, bool jump, bool run);
};

}  // namespace Kerfuzz::Character

/*
 * Turns two axes and three switches into a control state. Update feeds Apply from the input
 * system, and a derived class can call Apply with its own values. Apply rotates the input by the
 * camera, flattens it against the character's up and scales it by the pace.
 */
#include "characters/ThirdPersonUserControl.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(ThirdPersonUserControl);

void ThirdPersonUserControl::Update() {
    using Engine::Input;
    using Engine::KeyCode;
    Apply(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"), Input::GetKey(KeyCode::C),
          Input::GetKey(KeyCode::Space), Input::GetKey(KeyCode::LeftShift));
}

void ThirdPersonUserControl::Apply(float horizontal, float vertical, bool crouch, bool jump, bool run) {
    state.crouch = canCrouch && crouch;
    state.jump = canJump && jump;

    glm::vec3 input(horizontal, 0, vertical);
    const float len = glm::length(input);
    // Only the direction survives: an input of (0.3, 0, 0) becomes (1, 0, 0), so the pace alone
    // sets the speed.
    input = len > 1e-5f ? input / len : glm::vec3(0.0f);
    const glm::quat camRotation = cam ? cam->rotation() : glm::quat(1, 0, 0, 0);
    glm::vec3 move = camRotation * input;
    if (glm::dot(move, move) > 1e-10f) {
        // Orthonormalised against the character's up: the move lies in its ground plane.
        const glm::vec3 up = glm::normalize(transform().up());
        const glm::vec3 flat = move - glm::dot(move, up) * up;
        const float flatLen = glm::length(flat);
        // A camera looking along the character's up leaves forward input with no ground part, and
        // the move is zero.
        move = flatLen > 1e-5f ? flat / flatLen : glm::vec3(0.0f);
    } else {
        move = glm::vec3(0.0f);
    }
    // The run switch gives 1 instead of 0.5 when walking is the default, and 0.5 instead of 1
    // otherwise.
    const float pace = walkByDefault ? (run ? 1.0f : 0.5f) : (run ? 0.5f : 1.0f);
    state.move = move * pace;

    const glm::vec3 camForward = cam ? cam->forward() : glm::vec3(0, 0, 1);
    state.lookPos = transform().position() + camForward * 100.0f;
}

void ThirdPersonUserControl::Read(Engine::ComponentReader& r) {
    r.Field("walkByDefault", walkByDefault);
    r.Field("canCrouch", canCrouch);
    r.Field("canJump", canJump);
    r.Ref("cam", cam);
}

}  // namespace Kerfuzz::Character

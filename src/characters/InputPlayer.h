#pragma once
// Gathers the player's input in one place: from the on-screen kit in mobile mode, else from the
// keyboard and the named axes. Supplies the look vector that turns the follow camera, which keeps
// updating while control is off.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/KeyCode.h"

namespace Engine {
class InputHub;
}

namespace Kerfuzz::Setting {
class DesktopSettings;
}

namespace Kerfuzz::Character {

class InputPlayer final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(InputPlayer)

    Engine::KeyCode CrouchKey = Engine::KeyCode::LeftControl;
    Engine::KeyCode RunKey = Engine::KeyCode::LeftShift;
    Engine::KeyCode JumpKey = Engine::KeyCode::Space;
    Engine::KeyCode HitKey = Engine::KeyCode::E;
    Engine::KeyCode DashKey = Engine::KeyCode::F;

    bool IsJump() const { return _jump; }
    bool IsCrouch() const { return _crouch; }
    bool IsRun() const { return _run; }
    bool IsHit() const { return _hit; }
    bool IsDash() const { return _dash; }
    float Horizontal() const { return _inputX; }
    float Vertical() const { return _inputZ; }
    glm::vec2 Look() const { return _look; }

    /// Stops taking input: both axes and every flag go to rest (the look vector keeps updating).
    void TurnOffControl();
    void TurnOnControl() { _control = true; }
    bool HasControl() const { return _control; }

    /// Takes the kit's hub on the same object, adding one when there is none.
    void Inject(Engine::Container& c) override;
    void Awake() override;
    void Update() override;
    /// Scene data: the five keys (key values) and "_control" (whether input is accepted from the start).
    void Read(Engine::ComponentReader& r) override;

private:
    Setting::DesktopSettings* _desktopSettings = nullptr;
    bool _control = false;
    Engine::InputHub* _playerInput = nullptr;
    bool _crouch = false, _jump = false, _run = false, _dash = false, _hit = false;
    float _inputX = 0, _inputZ = 0;
    glm::vec2 _look{0.0f};
};

}  // namespace Kerfuzz::Character

#pragma once
// The third-person control state fed from InputPlayer instead of the keyboard.
#include "characters/ThirdPersonUserControl.h"

namespace Kerfuzz::Character {

class InputPlayer;

class PlayerInputControl final : public ThirdPersonUserControl {
public:
    KERFUZZ_COMPONENT_TYPE(PlayerInputControl)

    void Awake() override;
    void Update() override;

private:
    InputPlayer* _inputPlayer = nullptr;
};

}  // namespace Kerfuzz::Character

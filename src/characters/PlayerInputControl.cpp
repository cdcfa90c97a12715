/*
 * Each frame hands the axes and switches of the InputPlayer on the same object to the inherited
 * Apply, which fills the control state.
 */
#include "characters/PlayerInputControl.h"

#include "characters/InputPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(PlayerInputControl);

void PlayerInputControl::Awake() {
    _inputPlayer = GetComponent<InputPlayer>();
    if (!_inputPlayer) Engine::Log::Error("PlayerInputControl on '{0}' has no InputPlayer beside it", gameObject().Path());
}

void PlayerInputControl::Update() {
    // With no InputPlayer, Apply is not called and the state keeps its last values.
    if (!_inputPlayer) return;
    Apply(_inputPlayer->Horizontal(), _inputPlayer->Vertical(), _inputPlayer->IsCrouch(), _inputPlayer->IsJump(),
          _inputPlayer->IsRun());
}

}  // namespace Kerfuzz::Character

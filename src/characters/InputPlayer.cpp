/*
 * Polls the input once per Update into plain fields, which the getters hand out until the next
 * poll. The look vector is refreshed on each poll, while axes and action flags change only under
 * control. Control is off by default, until scene data or TurnOnControl switches it on.
 */
#include "characters/InputPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/di/Container.h"
#include "engine/input/InputHub.h"
#include "progression/DesktopSettings.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(InputPlayer);

void InputPlayer::Awake() {
    _playerInput = GetComponent<Engine::InputHub>();
    if (!_playerInput) _playerInput = &gameObject().AddComponent<Engine::InputHub>();
}

void InputPlayer::TurnOffControl() {
    // Update leaves these fields alone while control is off, so a key held at this moment would
    // otherwise read as pressed until control returns.
    _control = false;
    _inputX = _inputZ = 0;
    _crouch = _jump = _run = _dash = _hit = false;
}

// The settings are optional; without them the default or scene keys stay in force.
void InputPlayer::Inject(Engine::Container& c) { _desktopSettings = c.TryResolve<Setting::DesktopSettings>(); }

void InputPlayer::Update() {
    if (!_playerInput) return;
    // Read on each poll, so a new binding works without a restart and takes precedence over the
    // scene's keys.
    if (_desktopSettings) {
        // The player's bindings and turning speeds, as set in the settings window.
        CrouchKey = _desktopSettings->KeyFor(Setting::KeyAction::Crouch);
        RunKey = _desktopSettings->KeyFor(Setting::KeyAction::Run);
        JumpKey = _desktopSettings->KeyFor(Setting::KeyAction::Jump);
        DashKey = _desktopSettings->KeyFor(Setting::KeyAction::Dash);
        HitKey = _desktopSettings->KeyFor(Setting::KeyAction::Hit);
        _playerInput->mouseLookScale = _desktopSettings->MouseSensitivity();
        _playerInput->stickLookScale = _desktopSettings->StickSensitivity();
    }
    _look = _playerInput->Look();
    if (!_control) return;
    using Engine::Input;
    if (_playerInput->IsMobile()) {
        const glm::vec3 move = _playerInput->MoveInput();
        _inputX = move.x;
        _inputZ = move.z;
        _crouch = _playerInput->Crouch();
        _run = _playerInput->Run();
        _jump = _playerInput->Jump();
        _dash = _playerInput->Dash();
        _hit = _playerInput->Hit();
    } else {
        _inputX = Input::GetAxis("Horizontal");
        _inputZ = Input::GetAxis("Vertical");
        // GetKey reports a held key, so these flags stay true for as long as the key is down.
        _crouch = Input::GetKey(CrouchKey);
        _run = Input::GetKey(RunKey);
        _jump = Input::GetKey(JumpKey);
        _dash = Input::GetKey(DashKey);
        _hit = Input::GetKey(HitKey);
    }
}

void InputPlayer::Read(Engine::ComponentReader& r) {
    auto key = [&](const char* name, Engine::KeyCode& out) {
        // Goes through an int, starting from the current key; `out` changes only when Field
        // reports success, so the default otherwise survives.
        int v = static_cast<int>(out);
        if (r.Field(name, v)) out = static_cast<Engine::KeyCode>(v);
    };
    key("CrouchKey", CrouchKey);
    key("RunKey", RunKey);
    key("JumpKey", JumpKey);
    key("HitKey", HitKey);
    key("DashKey", DashKey);
    r.Field("_control", _control);
}

}  // namespace Kerfuzz::Character

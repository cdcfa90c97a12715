/*
 * Gives existing on-screen input objects a drawn form. Start finds the hub and joystick if they
 * are not set, makes sure there is a canvas, and adds a placed view to each control that lacks
 * one. After that LateUpdate only switches the canvas on or off from the hub's mobile flag.
 */
#include "characters/TouchControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/InputHub.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenButtonView.h"
#include "engine/ui/OnScreenJoystickView.h"
#include "engine/ui/RectTransform.h"
#include "ui/LocalizationWrapper.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(TouchControls);

void TouchControls::Read(Engine::ComponentReader& r) {
    r.Ref("hub", hub);
    r.Ref("joystick", joystick);
    r.Ref("jumpButton", jumpButton);
    r.Ref("emotionButton", emotionButton);
}

namespace {
// A square at a screen corner: `anchor` (0..1 each way), `offset` of its centre in canvas units.
void Place(Engine::GameObject& go, glm::vec2 anchor, glm::vec2 offset, float size) {
    auto& rect = Engine::UI::RectTransform::Of(go);
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = offset;
    rect.sizeDelta = {size, size};
}

void AddButtonView(Engine::OnScreenButton* button, glm::vec2 offset, float size, const char* term) {
    // A button that already has a view keeps its own placement, label and colour.
    if (!button || button->GetComponent<Engine::UI::OnScreenButtonView>()) return;
    Place(button->gameObject(), {1.0f, 0.0f}, offset, size);
    auto& view = button->gameObject().AddComponent<Engine::UI::OnScreenButtonView>();
    view.label = Localization::LocalizationWrapper::GetLoc(term);
    view.color = {1.0f, 1.0f, 1.0f, 0.55f};
}
}  // namespace

void TouchControls::Start() {
    // References that were read in are kept. The two buttons are not searched for, so an unset one
    // gets no view.
    if (!hub) hub = gameObject().GetComponentInParent<Engine::InputHub>();
    if (!joystick) joystick = gameObject().GetComponentInChildren<Engine::OnScreenJoystick>(true);
    Engine::UI::RectTransform::Of(gameObject()).Stretch();
    _canvas = GetComponent<Engine::UI::Canvas>();
    if (!_canvas) {
        _canvas = &gameObject().AddComponent<Engine::UI::Canvas>();
        _canvas->sortingOrder = 4;  // under the level's HUD and windows
    }
    if (joystick && !joystick->GetComponent<Engine::UI::OnScreenJoystickView>()) {
        // A square of 300 centred at 260 covers 110 to 410 units from the corner along both axes.
        Place(joystick->gameObject(), {0.0f, 0.0f}, {260.0f, 260.0f}, 300.0f);
        joystick->gameObject().AddComponent<Engine::UI::OnScreenJoystickView>().color = {0.1f, 0.1f, 0.15f, 0.35f};
    }
    // Offsets run from the corner at anchor (1, 0), hence the negative x. This button covers 120
    // to 320 units in from it.
    AddButtonView(jumpButton, {-220.0f, 220.0f}, 200.0f, "Game.Controls.Jump");
    AddButtonView(emotionButton, {-440.0f, 160.0f}, 140.0f, "Game.Controls.Emotion");
    // Sets the canvas state at once, so it does not wait for the first regular LateUpdate.
    LateUpdate();
}

// False until Start has run, since there is no canvas before that.
bool TouchControls::Shown() const { return _canvas && _canvas->enabled() && isActiveAndEnabled(); }

// Without a hub the canvas stays off. Only the canvas is switched, not this object, so the check
// goes on running and can show the controls again.
void TouchControls::LateUpdate() {
    // Keys, mouse and gamepads need no drawn controls; a touch brings them up.
    if (_canvas) _canvas->SetEnabled(hub && hub->IsMobile());
}

}  // namespace Kerfuzz::Character

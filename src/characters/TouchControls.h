#pragma once
// Draws the player's on-screen controls (joystick, jump, emotion) while touch input is in use: it
// turns the rig's control objects into a canvas with their views, shown only in the input hub's mobile
// mode. The player control adds it to every level's rig that has none.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Engine {
class InputHub;
class OnScreenButton;
class OnScreenJoystick;
}  // namespace Engine
namespace Engine::UI {
class Canvas;
}

namespace Kerfuzz::Character {

class TouchControls final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(TouchControls)

    /// Decides when the controls show (mobile mode); found above this object when not set.
    Engine::InputHub* hub = nullptr;
    Engine::OnScreenJoystick* joystick = nullptr;
    Engine::OnScreenButton* jumpButton = nullptr;
    Engine::OnScreenButton* emotionButton = nullptr;

    void Read(Engine::ComponentReader& r) override;
    /// Builds the canvas and the views.
    void Start() override;
    void LateUpdate() override;

    /// The views are drawn this frame.
    bool Shown() const;

private:
    Engine::UI::Canvas* _canvas = nullptr;
};

}  // namespace Kerfuzz::Character

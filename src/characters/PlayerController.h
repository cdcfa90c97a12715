#pragma once
// The player's control: the on-screen joystick (or keys and gamepad through it), the jump and emotion
// buttons and the space bar drive the player's CharacterMovement between the start and the finish of a
// level. Stick directions are camera-relative along the ground.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/routines/Routine.h"

class EventManager;
namespace Engine {
class OnScreenButton;
class OnScreenJoystick;
}  // namespace Engine
namespace Kerfuzz::Player {
class PlayerManager;
}

namespace Kerfuzz::Character {

class CharacterMovement;
class FollowCamera;

class PlayerController final : public Engine::Component {
public:
    KERFUZZ_COMPONENT_TYPE(PlayerController)

    CharacterMovement* playerMovement = nullptr;
    Engine::OnScreenButton* jumpButton = nullptr;
    Engine::OnScreenButton* emotionButton = nullptr;
    /// Found in the loaded scenes once the component starts.
    Engine::OnScreenJoystick* joystick = nullptr;
    FollowCamera* cameraController = nullptr;
    bool isInitialized = false;
    bool isGameStart = false;

    /// World direction along the ground for a stick vector, seen from a camera with this rotation.
    static glm::vec3 StickToWorld(const glm::vec2& stick, const glm::quat& cameraRotation);

    void Inject(Engine::Container& c) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Read(Engine::ComponentReader& r) override;

    void OnStartGame();
    void OnFinishGame();
    void OnLevelLoad();

private:
    Engine::Routine Initialize();

    EventManager* _eventManager = nullptr;
    Player::PlayerManager* _player_manager = nullptr;
};

}  // namespace Kerfuzz::Character

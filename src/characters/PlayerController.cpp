/*
 * Turns stick, button and key input into orders for the character's movement component. Start sets
 * up the touch kit and launches Initialize, a routine that waits for the joystick and the camera,
 * while level events open and close play. Update acts only when both have happened and a movement
 * component is set. The event manager must be injected before OnEnable, which otherwise subscribes
 * to nothing.
 */
#include "characters/PlayerController.h"

#include <glm/gtx/quaternion.hpp>

#include "characters/CharacterMovement.h"
#include "characters/FollowCamera.h"
#include "characters/TouchControls.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenJoystick.h"
#include "engine/routines/Routines.h"
#include "progression/PlayerManager.h"
#include "progression/PlayerSaveData.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(PlayerController);

namespace {
// Objects inactive in the hierarchy are passed over, so a hidden control isn't found until it is
// switched on; null tells Initialize to try again.
template <class T>
T* FindInScenes() {
    for (Engine::GameObject* go : Engine::World::Get().AllObjects())
        if (go->activeInHierarchy())
            if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}
}  // namespace

// Rotates the stick by the camera, then undoes the camera's pitch. With the camera pitched 45
// degrees down and no yaw, stick (0, 1) first becomes (0, -0.71, 0.71) and then (0, 0, 1).
// Rotations keep length, so a half push stays a half push.
glm::vec3 PlayerController::StickToWorld(const glm::vec2& stick, const glm::quat& cameraRotation) {
    const glm::vec3 world = cameraRotation * glm::vec3(stick.x, 0, stick.y);
    const glm::vec3 forward = cameraRotation * glm::vec3(0, 0, 1);
    glm::vec3 flat(forward.x, 0, forward.z);
    // Looking straight down, the camera's up is what points along the ground.
    if (glm::dot(flat, flat) < 1e-8f) {
        const glm::vec3 up = cameraRotation * glm::vec3(0, 1, 0);
        // Looking straight up, the camera's up points backwards along the ground, so the sign is
        // flipped.
        flat = glm::vec3(up.x, 0, up.z) * (forward.y < 0 ? 1.0f : -1.0f);
        // A proper rotation doesn't get here, since forward and up are at right angles and can't
        // both be vertical. The exit keeps a zero vector out of normalize.
        if (glm::dot(flat, flat) < 1e-8f) return glm::vec3(stick.x, 0, stick.y);
    }
    // Take the camera's pitch out, so pushing up moves away from the camera along the ground.
    const glm::quat unpitch = glm::rotation(glm::normalize(forward), glm::normalize(flat));
    return unpitch * world;
}

void PlayerController::Inject(Engine::Container& c) {
    _eventManager = &c.Resolve<EventManager>();
    _player_manager = &c.Resolve<Player::PlayerManager>();
}

void PlayerController::Start() {
    // Every level's rig draws its on-screen controls when touch input is in use.
    Engine::Transform* parent = jumpButton ? jumpButton->transform().parent() : nullptr;
    // The kit sits on the jump button's parent; without a button or a parent none is added.
    Engine::GameObject* controls = parent ? &parent->gameObject() : nullptr;
    // A kit already on that object is kept, so it isn't doubled.
    if (controls && !controls->GetComponent<TouchControls>()) {
        auto& kit = controls->AddComponent<TouchControls>();
        kit.joystick = joystick;
        kit.jumpButton = jumpButton;
        kit.emotionButton = emotionButton;
    }
    Engine::Routines::Start(this, Initialize());
}

Engine::Routine PlayerController::Initialize() {
    // The rig may start before the controls and the camera exist: look again each frame.
    while (!joystick) {
        joystick = FindInScenes<Engine::OnScreenJoystick>();
        if (!joystick) co_await Engine::NextFrame();
    }
    while (!cameraController) {
        cameraController = FindInScenes<FollowCamera>();
        if (!cameraController) co_await Engine::NextFrame();
    }
    // Update uses the joystick and camera without null checks, so the flag may rise only after
    // both loops have ended.
    isInitialized = true;
    if (emotionButton) {
        const Save::PlayerSkin* skins = _player_manager ? _player_manager->PlayerSkins() : nullptr;
        // Hiding the button also disables its key, because Update requires the button to be active
        // before it accepts E.
        emotionButton->gameObject().SetActive(skins && !skins->EmotionSkin.empty());
    }
}

void PlayerController::OnEnable() {
    if (!_eventManager) return;
    _eventManager->Subscribe<Event::StartLevel>(this, &PlayerController::OnStartGame);
    _eventManager->Subscribe<Event::FinishLevel>(this, &PlayerController::OnFinishGame);
    _eventManager->Subscribe<Event::LevelLoad>(this, &PlayerController::OnLevelLoad);
}

// Mirrors OnEnable: an event added there has to be removed here, or a disabled controller would
// still be subscribed.
void PlayerController::OnDisable() {
    if (!_eventManager) return;
    _eventManager->Unsubscribe<Event::StartLevel>(this, &PlayerController::OnStartGame);
    _eventManager->Unsubscribe<Event::FinishLevel>(this, &PlayerController::OnFinishGame);
    _eventManager->Unsubscribe<Event::LevelLoad>(this, &PlayerController::OnLevelLoad);
}

void PlayerController::OnStartGame() { isGameStart = true; }

void PlayerController::OnFinishGame() {
    isGameStart = false;
    // Update stops writing the direction once the flag is down, so the last one would otherwise
    // remain and the character would be left with a stale order.
    if (playerMovement) playerMovement->moveDirection = glm::vec3(0.0f);
    if (jumpButton) jumpButton->gameObject().SetActive(false);
}

void PlayerController::OnLevelLoad() {
    // Brings back the button that OnFinishGame hid; input still waits for StartLevel.
    if (jumpButton) jumpButton->gameObject().SetActive(true);
}

void PlayerController::Update() {
    if (!isGameStart || !isInitialized || !playerMovement) return;
    playerMovement->moveDirection = StickToWorld(joystick->Vector(), cameraController->transform().rotation());
    const bool jumpClicked = jumpButton && jumpButton->IsClicked();
    // GetKeyDown answers only on the frame of the press, so holding Space asks for one jump.
    if (jumpClicked || Engine::Input::GetKeyDown(Engine::KeyCode::Space)) playerMovement->Jump();
    // The E key works the emotion button as Space works the jump.
    const bool emotionClicked = emotionButton && emotionButton->gameObject().activeInHierarchy() &&
                                (emotionButton->IsClicked() || Engine::Input::GetKeyDown(Engine::KeyCode::E));
    if (emotionClicked) {
        playerMovement->Emotion();
        if (_eventManager) _eventManager->Send<Event::EmotionUseEvent>();
    }
}

void PlayerController::Read(Engine::ComponentReader& r) {
    r.Ref("playerMovement", playerMovement, true);
    r.Ref("jumpButton", jumpButton);
    r.Ref("emotionButton", emotionButton);
    // The joystick and camera may be left unset in the scene data; Initialize searches only for
    // those still null.
    r.Ref("joystick", joystick);
    r.Ref("cameraController", cameraController);
}

}  // namespace Kerfuzz::Character

/*
 * Makes sure its object has a camera and a listener, then lets level events switch them together
 * with the controls. Subscriptions last only while the component is enabled, so events that arrive
 * while it is disabled do not change the camera, the listener or the controls.
 */
#include "characters/CameraPlayer.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/di/Container.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"

namespace Kerfuzz::Character {

KERFUZZ_COMPONENT(CameraPlayer);

void CameraPlayer::Inject(Engine::Container& c) { _eventManager = &c.Resolve<EventManager>(); }

void CameraPlayer::Awake() {
    _camera = GetComponent<Engine::Camera>();
    if (!_camera) _camera = &gameObject().AddComponent<Engine::Camera>();
    // The player hears where the player looks from (positional sounds would else be heard from the
    // world's origin).
    _listener = GetComponent<Engine::AudioListener>();
    if (!_listener) _listener = &gameObject().AddComponent<Engine::AudioListener>();
}

void CameraPlayer::OnEnable() {
    // The handlers subscribed here must match those removed in OnDisable, or the event manager
    // would keep calling a disabled component.
    if (!_eventManager) return;
    _eventManager->Subscribe<Event::CompleteLevelEvent>(this, &CameraPlayer::OnCompleteLevel);
    _eventManager->Subscribe<Event::LevelReady>(this, &CameraPlayer::OnLevelReady);
    _eventManager->Subscribe<Event::LevelLoad>(this, &CameraPlayer::OnLevelLoad);
}

void CameraPlayer::OnDisable() {
    if (!_eventManager) return;
    _eventManager->Unsubscribe<Event::CompleteLevelEvent>(this, &CameraPlayer::OnCompleteLevel);
    _eventManager->Unsubscribe<Event::LevelReady>(this, &CameraPlayer::OnLevelReady);
    _eventManager->Unsubscribe<Event::LevelLoad>(this, &CameraPlayer::OnLevelLoad);
}

// Leaves the controls alone: they wait for OnLevelReady, so the level can be seen before it can be
// played.
void CameraPlayer::OnLevelLoad() {
    if (_camera) _camera->SetEnabled(true);
    if (_listener) _listener->SetEnabled(true);
}

void CameraPlayer::OnLevelReady() {
    // The reference comes from scene data, and a camera without controls is allowed.
    if (PlayerControlUI) PlayerControlUI->SetActive(true);
}

void CameraPlayer::OnCompleteLevel() {
    if (_camera) _camera->SetEnabled(false);
    if (_listener) _listener->SetEnabled(false);
    if (PlayerControlUI) PlayerControlUI->SetActive(false);
}

void CameraPlayer::Read(Engine::ComponentReader& r) { r.Ref("PlayerControlUI", PlayerControlUI); }

}  // namespace Kerfuzz::Character
